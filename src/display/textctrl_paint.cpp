// Painting the visible rows, the selection and the scroll-lock border; the
// timestamps gutter and the lower part of a split view.
#include <algorithm>

#include "display/textctrl_model.h"

void kest_textctrl_model::paint_into(kest_bitmap& bitmap) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bitmap.Clear(background_);
    int32_t inset = border_thickness();
    if (font_) {
        if (top_down_) {
            int32_t line = std::max(view_position_, 0);
            for (int32_t top = inset; top < client_height_ - inset && line <= last_line(); top += line_height_) {
                paint_stamp(bitmap, line, top);
                paint_line(bitmap, line++, inset + gutter_width(), top);
            }
        } else {
            // From the bottom up; a partly visible top row is drawn and the border covers its cut edge.
            paint_rows_up(bitmap, view_position_, bottom_row_top(), inset - line_height_);
            kest_split_layout::parts parts = split_parts();
            if (parts.split) paint_lower_part(bitmap, parts);
        }
    }
    if (border_on_ && (!border_only_when_locked_ || user_locked_)) paint_border(bitmap);
}

// Rows from line upwards, the lowest starting at bottom_top, while a row's top is below lowest_top.
void kest_textctrl_model::paint_rows_up(kest_bitmap& bitmap, int32_t line, int32_t bottom_top, int32_t lowest_top) {
    int32_t inset = border_thickness();
    for (int32_t top = bottom_top; top > lowest_top && line >= 0; top -= line_height_) {
        if (line <= last_line()) {
            paint_stamp(bitmap, line, top);
            paint_line(bitmap, line, inset + gutter_width(), top);
        }
        line--;
    }
}

// The divider and, below it, the newest lines: the last line in the bottom row.
void kest_textctrl_model::paint_lower_part(kest_bitmap& bitmap, const kest_split_layout::parts& parts) {
    static const kest_rgb divider{128, 128, 128};
    int32_t right = client_width_ - scroll_bar_width_ - 1;
    bitmap.DrawFilledRectangle(0, parts.divider_top, right, client_height_ - 1, background_);
    paint_rows_up(bitmap, last_line(), client_height_ - line_height_ - border_thickness() - 1, parts.lower_top - 1);
    bitmap.DrawFilledRectangle(0, parts.divider_top, right, parts.lower_top - 1, divider);
}

// The arrival time in the gutter, on the first display row of each text line.
void kest_textctrl_model::paint_stamp(kest_bitmap& bitmap, int32_t line, int32_t y) {
    static const kest_rgb stamp_color{128, 128, 128};
    if (!timestamps_shown_ || (line > 0 && !lines_[line - 1].hard_end)) return;
    if (line == last_line() && lines_[line].begin == flowed_to_) return;  // nothing has arrived on it yet
    int64_t seconds = line_time(line);
    if (seconds < 0) return;
    std::string text = kest_format_hms(seconds);
    bitmap.DrawTextSpanTransparent(*font_, text.data(), static_cast<int32_t>(text.size()), border_thickness(), y,
                                   stamp_color);
}

void kest_textctrl_model::paint_line(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y) {
    uint64_t begin = lines_[line].begin, end = line_end(line);
    if (begin == end) return;
    paint_decoration_backgrounds(bitmap, line, x, y);
    paint_find_highlights(bitmap, line, x, y);

    // The part of this line that is selected, as offsets [from, to).
    uint64_t selected_from = end, selected_to = end;
    if (selection_shown_ && line >= sel_start_.line && line <= sel_end_.line) {
        uint64_t length = end - begin;
        selected_from = line == sel_start_.line ? begin + std::min<uint64_t>(std::max(sel_start_.offset, 0), length)
                                                : begin;
        selected_to = line == sel_end_.line ? begin + std::min<uint64_t>(sel_end_.offset + 1ULL, length) : end;
        if (selected_to < selected_from) selected_to = selected_from;
    }

    // Colour runs that cover the line: the last one starting at or before it, and those after.
    auto chunk = std::upper_bound(chunks_.begin(), chunks_.end(), begin,
                                  [](uint64_t offset, const kest_textctrl_chunk& c) { return offset < c.begin; });
    if (chunk != chunks_.begin()) --chunk;
    // Decorated ranges that reach into the line; a bold one draws its part in bold.
    auto decoration = decorations_.first_ending_after(begin);

    int64_t pen = x;
    uint64_t at = begin;
    while (at < end && pen <= bitmap.width()) {
        uint64_t run_end = end;
        if (chunk != chunks_.end() && std::next(chunk) != chunks_.end()) run_end = std::min(end, std::next(chunk)->begin);
        kest_rgb color = foreground_;
        if (chunk != chunks_.end())
            color = kest_rgb(static_cast<int32_t>(chunk->color >> 16), static_cast<int32_t>(chunk->color >> 8 & 0xff),
                             static_cast<int32_t>(chunk->color & 0xff));
        // Split the run where the selection starts or ends.
        bool selected = at >= selected_from && at < selected_to;
        uint64_t piece_end = run_end;
        if (!selected && selected_from > at) piece_end = std::min(piece_end, selected_from);
        if (selected) piece_end = std::min(piece_end, selected_to);
        // Text is drawn a block of the store at a time.
        piece_end = std::min(piece_end, kest_text_store::block_end(at));
        // And split where a decorated range starts or ends.
        while (decoration != decorations_.end() && decoration->end <= at) ++decoration;
        bool bold = false;
        if (decoration != decorations_.end()) {
            bold = decoration->begin <= at && decoration->bold;
            piece_end = std::min(piece_end, decoration->begin > at ? decoration->begin : decoration->end);
        }

        const char* text = text_.piece(at);
        int32_t length = static_cast<int32_t>(piece_end - at);
        int64_t width = width_of(at, piece_end);
        if (bold) {
            if (selected && width > 0)
                bitmap.DrawFilledRectangle(static_cast<int32_t>(pen), y, static_cast<int32_t>(std::min<int64_t>(pen + width - 1, bitmap.width())),
                                           y + line_height_ - 1, selection_background);
            draw_bold_text(bitmap, text, length, static_cast<int32_t>(pen), y, color);
        } else if (selected) {
            bitmap.DrawTextSpan(*font_, text, length, static_cast<int32_t>(pen), y, color, selection_background);
        } else {
            bitmap.DrawTextSpanTransparent(*font_, text, length, static_cast<int32_t>(pen), y, color);
        }
        pen += width;
        at = piece_end;
        if (at >= run_end && chunk != chunks_.end()) ++chunk;
    }
}

void kest_textctrl_model::paint_border(kest_bitmap& bitmap) {
    const kest_textctrl_border_style default_style;
    const kest_textctrl_border_style& style = border_style_ ? *border_style_ : default_style;
    bool locked = user_locked_;
    int32_t right = client_width_ - scroll_bar_width_ - 1;
    int32_t bottom = client_height_ - 1;

    auto frame = [&](int32_t inset, int32_t width, const kest_rgb& color) {
        if (width <= 0) return;
        int32_t l = inset, t = inset, r = right - inset, b = bottom - inset;
        if (width == 1) {
            bitmap.DrawLine(l, t, r, t, color);
            bitmap.DrawLine(l, b, r, b, color);
            bitmap.DrawLine(l, t, l, b, color);
            bitmap.DrawLine(r, t, r, b, color);
            return;
        }
        bitmap.DrawFilledRectangle(l, t, r, t + width - 1, color);
        bitmap.DrawFilledRectangle(l, b - width + 1, r, b, color);
        bitmap.DrawFilledRectangle(l, t, l + width - 1, b, color);
        bitmap.DrawFilledRectangle(r - width + 1, t, r, b, color);
    };
    frame(0, style.outer_width, locked ? style.outer_locked : style.outer_following);
    frame(style.outer_width, style.inner_width, locked ? style.inner_locked : style.inner_following);
}
