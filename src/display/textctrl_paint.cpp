// Painting the visible rows, the selection and the scroll-lock border.
#include <algorithm>

#include "display/textctrl_model.h"

void kest_textctrl_model::paint_into(kest_bitmap& bitmap) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bitmap.Clear(background_);
    int32_t inset = border_thickness();
    if (font_) {
        if (top_down_) {
            int32_t line = std::max(view_position_, 0);
            for (int32_t top = inset; top < client_height_ - inset && line <= last_line(); top += line_height_)
                paint_line(bitmap, line++, inset, top);
        } else {
            // From the bottom up; a partly visible top row is drawn and the border covers its cut edge.
            int32_t line = view_position_;
            for (int32_t top = bottom_row_top(); top > inset - line_height_ && line >= 0; top -= line_height_) {
                if (line <= last_line()) paint_line(bitmap, line, inset, top);
                line--;
            }
        }
    }
    if (border_on_ && (!border_only_when_locked_ || user_locked_)) paint_border(bitmap);
}

void kest_textctrl_model::paint_line(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y) {
    uint64_t begin = lines_[line].begin, end = line_end(line);
    if (begin == end) return;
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

        const char* text = text_.piece(at);
        int32_t length = static_cast<int32_t>(piece_end - at);
        if (selected)
            bitmap.DrawTextSpan(*font_, text, length, static_cast<int32_t>(pen), y, color, selection_background);
        else
            bitmap.DrawTextSpanTransparent(*font_, text, length, static_cast<int32_t>(pen), y, color);
        pen += width_of(at, piece_end);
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
