// Selection, copying, and finding the character under a point.
#include <algorithm>

#include "core/debug_log.h"
#include "core/words.h"
#include "display/textctrl_model.h"
#include "display/url_finder.h"

// Top of the bottom row, as painting places it.
int32_t kest_textctrl_model::bottom_row_top() const {
    return scrolled_height() - line_height_ - border_thickness() - 1;
}

// The line is clamped to the existing ones, so a point above or below the text still gives a
// usable line; a point right of the text gives the line's length, one past its last character.
kest_textctrl_position kest_textctrl_model::translate_xy_to_line_and_offset(int32_t x, int32_t y) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Plain division rounds toward zero and would put points just above a row's top into that row.
    // Rounding down gives -1 / 16 = -1 and -17 / 16 = -2, so each band of line_height_ pixels maps
    // to one line.
    auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    int64_t line;
    if (top_down_) line = std::max(view_position_, 0) + floor_div(static_cast<int64_t>(y) - border_thickness(), line_height_);
    else line = view_position_ + floor_div(static_cast<int64_t>(y) - bottom_row_top(), line_height_);
    kest_textctrl_position pos;
    pos.line = static_cast<int32_t>(std::clamp<int64_t>(line, 0, last_line()));

    int64_t target = std::max<int64_t>(static_cast<int64_t>(x) - border_thickness() - gutter_width(), 0);
    uint64_t begin = lines_[pos.line].begin, end = line_end(pos.line);
    int64_t width = 0;
    pos.offset = static_cast<int32_t>(end - begin);
    for (uint64_t i = begin; i < end; i++) {
        width += char_widths_[static_cast<uint8_t>(text_.at(i))];
        // Takes the character whose right edge reaches the target: with widths of 8, target 8
        // gives offset 0 and target 9 gives offset 1.
        if (width >= target) {
            pos.offset = static_cast<int32_t>(i - begin);
            break;
        }
    }
    return pos;
}

void kest_textctrl_model::clear_selection() {
    selection_shown_ = false;
    anchor_ = current_ = sel_start_ = sel_end_ = {};
    repaint();
}

// anchor_ and current_ keep the direction of the selection; the ordered pair is what
// selection_text reads, with sel_end_ on the last selected character, not after it.
void kest_textctrl_model::normalize_selection() {
    sel_start_ = std::min(anchor_, current_);
    sel_end_ = std::max(anchor_, current_);
}

void kest_textctrl_model::select(const kest_textctrl_position& from, const kest_textctrl_position& to) {
    anchor_ = from;
    current_ = to;
    selection_shown_ = true;
    normalize_selection();
    repaint();
}

// The display line holding a position of the text, and the offset in it.
kest_textctrl_position kest_textctrl_model::position_of(uint64_t text_position) const {
    auto after = std::upper_bound(lines_.begin(), lines_.end(), text_position,
                                  [](uint64_t p, const kest_textctrl_render_line& l) { return p < l.begin; });
    int32_t line = std::max(static_cast<int32_t>(after - lines_.begin()) - 1, 0);
    return {line, static_cast<int32_t>(text_position - lines_[line].begin)};
}

void kest_textctrl_model::select_word_at(const kest_textctrl_position& at) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (at.line < 0 || at.line > last_line()) return;
    uint64_t begin = lines_[at.line].begin, end = line_end(at.line);
    // An empty line has no character to take, and the clamp below would get an upper bound of -1
    // under its lower bound of 0.
    if (begin == end) return;
    // Past the end of a line's text, as for a click there, the last character counts.
    uint64_t p = begin + std::clamp<int64_t>(at.offset, 0, static_cast<int64_t>(end - begin) - 1);
    // The kind of the clicked character decides what is selected: a click on a non-word character
    // takes the run of such characters around it. A line feed ends either run.
    bool in_word = is_word_character(static_cast<uint8_t>(text_.at(p)));
    auto same_kind = [&](uint64_t q) {
        char c = text_.at(q);
        return c != '\n' && is_word_character(static_cast<uint8_t>(c)) == in_word;
    };
    // Wrapping never breaks the text, only its display: the word may run over several display lines.
    uint64_t from = p, to = p;
    while (from > text_.begin() && same_kind(from - 1)) --from;
    while (to + 1 < flowed_to_ && same_kind(to + 1)) ++to;
    anchor_ = position_of(from);
    current_ = position_of(to);
    selection_shown_ = true;
    copy_and_repaint_selection();
}

void kest_textctrl_model::select_all() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (flowed_to_ == text_.begin()) return;
    anchor_ = {0, 0};
    // Text ending in a line feed leaves an empty last line, where the offset would be -1; it
    // becomes 0, and selection_text then takes nothing from that line.
    current_ = {last_line(), std::max(static_cast<int32_t>(line_end(last_line()) - lines_.back().begin) - 1, 0)};
    selection_shown_ = true;
    copy_and_repaint_selection();
}

bool kest_textctrl_model::selection_text(std::string* out) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    out->clear();
    for (int32_t line = sel_start_.line; line <= sel_end_.line; line++) {
        if (line < 0 || line > last_line()) {
            if (debug_level >= 2) debug_printf("Error in copy_selection_to_clipboard(), line %d NULL.\n", line);
            out->clear();
            return false;
        }
        uint64_t begin = lines_[line].begin, end = line_end(line);
        int64_t length = static_cast<int64_t>(end - begin);
        int64_t from = line == sel_start_.line ? std::clamp<int64_t>(sel_start_.offset, 0, length) : 0;
        // The end offset is inclusive, so offset 4 in a line of 10 bytes copies the bytes before
        // 5. The addition is done in 64 bits so that it can't overflow.
        int64_t to = line == sel_end_.line ? std::clamp<int64_t>(sel_end_.offset + 1LL, 0, length) : length;
        // Carriage returns take no room on screen and none in the copy.
        for (int64_t i = from; i < to; i++)
            if (char c = text_.at(begin + i); c != '\r') out->push_back(c);
        // A line ended by a line feed gets a line break; a wrapped line runs straight on into the
        // next, so the copy doesn't show where the display broke it.
        if (line != sel_end_.line && lines_[line].hard_end) out->append("\r\n");
    }
    return true;
}

void kest_textctrl_model::copy_selection_to_clipboard() {
    std::string text;
    if (selection_text(&text)) put_on_clipboard(text);
}

void kest_textctrl_model::copy_and_repaint_selection() {
    if (!selection_shown_) return;
    // Must come before publishing, which reads sel_start_ and sel_end_, while select_word_at and
    // select_all set only anchor_ and current_.
    normalize_selection();
    publish_selection();
    repaint();
}

// Selecting copies (to the clipboard, as the player expects of this client)
// and offers the text as the primary selection, as every X program does.
void kest_textctrl_model::publish_selection() {
    std::string text;
    if (!selection_text(&text)) return;
    put_on_clipboard(text);
    put_on_primary_selection(text);
}

bool kest_textctrl_model::find_address(int32_t line, int32_t offset, int32_t* start, int32_t* end) {
    if (!kest_textctrl_url_detection()) return false;
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (line < 0 || line > last_line()) {
            if (line != 0 && debug_level >= 2) debug_printf("Error in url_clicked_on(), null line %d.\n", line);
            return false;
        }
        text = line_text(line);
    }
    // A click past the cut finds nothing, because find_url_at refuses an offset at or beyond the
    // length.
    if (text.size() > static_cast<size_t>(max_run_length)) text.resize(max_run_length);
    return find_url_at(text.data(), static_cast<int32_t>(text.size()), offset, start, end);
}

bool kest_textctrl_model::url_clicked_on(int32_t line, int32_t offset) {
    int32_t start = 0, end = 0;
    if (!find_address(line, offset, &start, &end)) return false;
    std::string address = line_text(line).substr(start, end - start + 1);
    handle_url_click(address.c_str());
    select({line, start}, {line, end});
    publish_selection();
    ignore_until_left_up_ = true;
    return true;
}
