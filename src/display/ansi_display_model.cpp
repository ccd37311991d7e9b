/*
 * Interprets coloured text and spreads it to the view, the saved log and the observers. The parser
 * calls back with runs, line ends and codes; add_colored_text either gives a run to the line rules
 * in hold_, whose output comes back through show_held_text, or shows it at once. Four colour sets
 * follow each other: flags_ and code_ are what was asked for, the current_ fields what that
 * resolved to, the pending_ fields what the open log run began with, and the view_ fields what the
 * view was last told. Suspending only stops the view; resume_updates replays from the log.
 */
#include "display/ansi_display_model.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/debug_log.h"
#include "core/random.h"
#include "display/line_limit.h"
#include "display/log_export.h"

kest_ansi_display_model::kest_ansi_display_model(kest_ansi_text_view& view) : view_(view) {
    // Both places that add to the run flush it first when it would reach this size and cut longer
    // text to it, so the run never outgrows the reservation.
    pending_.reserve(pending_capacity);
    reset_colors();
}

void kest_ansi_display_model::xdisplay_ansi_text(const char* text, int32_t length) {
    if (!text || length <= 0) return;
    new_text = true;
    parser_.feed_ansi(text, length);
    // A line still without its line feed, such as a prompt, is shown now and does not wait for the
    // next batch.
    if (hold_.holding()) {
        hold_.release_partial(*this);
        restore_view_colors();
    }
}

void kest_ansi_display_model::display_tilde_text(const char* text, int32_t length) {
    if (!text || length <= 0) return;
    new_text = true;
    parser_.feed_tilde(text, length);
    if (hold_.holding()) {
        hold_.release_partial(*this);
        restore_view_colors();
    }
}

void kest_ansi_display_model::xdisplay_own_text(const char* text, int32_t length) {
    if (!text || length <= 0) return;
    // Held game text goes out first, to keep the order in which things arrived.
    if (hold_.holding()) {
        hold_.release_partial(*this);
        restore_view_colors();
    }
    // What was shown of an open line is not judged again when it ends.
    hold_.reset();
    own_text_ = true;
    xdisplay_ansi_text(text, length);
    own_text_ = false;
}

void kest_ansi_display_model::parser_text(const char* text, int32_t length) {
    add_colored_text(text, length);
    // Nothing is collected without observers, so one added in the middle of a line gets only the
    // rest of that line. length must be at least 1 for the test of the last byte.
    if (line_observers_.empty()) return;
    // A run ends at a line feed, so only its last byte can be one.
    if (text[length - 1] == '\n') --length;
    observed_line_.append(text, length);
}

void kest_ansi_display_model::parser_line_end() {
    bool gagged = false;
    if (hold_.holding()) {
        gagged = hold_.end_line(*this);
        restore_view_colors();
    }
    process_color_state_change();
    // The observers are walked in place, so line_completed must not add or remove one.
    if (line_observers_.empty()) return;
    // A gagged line is hidden from whatever reads the game too, as from the window.
    if (!gagged)
        for (kest_line_observer* observer : line_observers_) observer->line_completed(observed_line_);
    // Cleared for a hidden line too, or its text would be put in front of the next one.
    observed_line_.clear();
}

void kest_ansi_display_model::add_line_observer(kest_line_observer* observer) {
    if (!observer) return;
    if (std::find(line_observers_.begin(), line_observers_.end(), observer) != line_observers_.end()) return;
    line_observers_.push_back(observer);
}

void kest_ansi_display_model::remove_line_observer(kest_line_observer* observer) {
    line_observers_.erase(std::remove(line_observers_.begin(), line_observers_.end(), observer), line_observers_.end());
    if (line_observers_.empty()) observed_line_.clear();
}

void kest_ansi_display_model::parser_m_code(int32_t value) {
    process_ansi_m_code(value);
}

void kest_ansi_display_model::parser_reset() {
    reset_colors();
    // Enough empty lines to push everything shown out of view.
    int32_t rows = view_.view_visible_rows();
    // 24 rows give 49 line feeds; a view that has no rows yet counts as one row and gets 3.
    if (rows < 1) rows = 1;
    // The padding only moves the view: a session log does not want it.
    kest_text_observer* observer = std::exchange(text_observer_, nullptr);
    for (int32_t i = 0; i < 2 * rows + 1; ++i) add_colored_text("\n", 1);
    text_observer_ = observer;
}

// Each attribute replaces the one before: 1 followed by 7 leaves only reverse. Two-digit codes
// hold their decimal digits as hex, so code 22 arrives as 0x22; it drops the attributes but keeps
// the colour, unlike 0.
void kest_ansi_display_model::process_ansi_m_code(int32_t value) {
    switch (value) {
    case 0:
        flags_ = KEST_ANSI_FLAGS_NONE;
        code_ = KEST_ANSI_DEFAULT;
        break;
    case 1: flags_ = KEST_ANSI_FLAG_BRIGHT; break;
    case 2: flags_ = KEST_ANSI_FLAG_DIM; break;
    case 5: flags_ = KEST_ANSI_FLAG_BLINK; break;
    case 7: flags_ = KEST_ANSI_FLAG_REVERSE; break;
    case 0x22: flags_ = KEST_ANSI_FLAGS_NONE; break;
    default:
        if (value >= KEST_ANSI_RED && value <= KEST_ANSI_WHITE) {
            code_ = value;
        } else if (debug_level >= 2) {
            debug_printf("error in kest_ansi_display::process_ansi_m_code() - bad value '%d'.\n", value);
        }
    }
    process_color_state_change();
}

// The second code acts on the result of the first: (1, 0x31) gives bright red, while (0x31, 0)
// would end in the default colour.
void kest_ansi_display_model::set_ansi_codes(int32_t first, int32_t second) {
    process_ansi_m_code(first);
    process_ansi_m_code(second);
}

void kest_ansi_display_model::reset_colors() {
    flags_ = KEST_ANSI_FLAGS_NONE;
    // Yellow first, so that white is applied even when it is already current.
    code_ = KEST_ANSI_YELLOW;
    process_color_state_change();
    code_ = KEST_ANSI_WHITE;
    process_color_state_change();
}

void kest_ansi_display_model::set_palette(int32_t palette_id) {
    if (palette_id < 0 || palette_id >= KEST_PALETTE_COUNT) palette_id = KEST_PALETTE_DEFAULT;
    palette_id_ = palette_id;
    // Re-applied at once, so the very next text uses the new table even if no code follows.
    last_flags_ = -1;
    last_code_ = -1;
    // The -1 values match no real state, so this call cannot return early as if nothing had
    // changed.
    process_color_state_change();
}

void kest_ansi_display_model::apply_view_colors(uint32_t color, int32_t flags) {
    view_color_ = color;
    view_flags_ = flags;
    view_.view_set_colors(color, (flags & KEST_ANSI_FLAG_REVERSE) ? reverse_background : 0);
}

void kest_ansi_display_model::process_color_state_change() {
    if (code_ > KEST_ANSI_WHITE || (code_ >= 1 && code_ < KEST_ANSI_RED)) {
        if (debug_level >= 2)
            debug_printf("error in kest_ansi_display::process_color_state_change() - bad color '%d'?\n", code_);
        return;
    }
    if (flags_ == last_flags_ && code_ == last_code_) return;
    uint32_t color = 0;
    kest_ansi_palette::get(palette_id_).color_for(code_, flags_, &color);
    current_color_ = color;
    current_flags_ = flags_;
    current_code_ = code_;
    current_palette_ = palette_id_;
    // An empty run takes the new colour; one with text keeps its own until add_colored_text finds
    // the difference and closes it.
    if (pending_.size() == 0) {
        pending_color_ = color;
        pending_flags_ = flags_;
        pending_code_ = code_;
        pending_palette_ = palette_id_;
    }
    if (!suspended_) apply_view_colors(color, flags_);
    last_flags_ = flags_;
    last_code_ = code_;
}

// Lines that begin within this text began now: the current line when it has
// not started yet, else the next. (Entries older than the kept text go when
// the render list drops lines.)
void kest_ansi_display_model::stamp_arriving_text(const char* text, int32_t length) {
    uint32_t now = static_cast<uint32_t>(std::max<int64_t>(clock_->now_s(), 0));
    int64_t first = at_line_start_ ? line_feeds_seen_ : line_feeds_seen_ + 1;
    if (line_stamps_.empty() || (line_stamps_.back().seconds != now && line_stamps_.back().first_line < first))
        line_stamps_.push_back({first, now});
    else if (line_stamps_.back().first_line == first)
        line_stamps_.back().seconds = now;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') ++line_feeds_seen_;
    }
    at_line_start_ = text[length - 1] == '\n';
}

int64_t kest_ansi_display_model::kept_line_time(int64_t line) const {
    int64_t absolute = line + line_feeds_seen_ - render_list_.line_feeds();
    auto stamp = std::upper_bound(line_stamps_.begin(), line_stamps_.end(), absolute,
                                  [](int64_t n, const line_stamp& s) { return n < s.first_line; });
    if (stamp == line_stamps_.begin()) return -1;
    return std::prev(stamp)->seconds;
}

void kest_ansi_display_model::set_line_rules(const kest_rule_engine* rules, kest_line_rule_listener* listener) {
    // The part of a line held under the old rules is shown before they are replaced.
    if (hold_.holding()) {
        hold_.release_partial(*this);
        restore_view_colors();
    }
    hold_.reset();
    hold_.attach(rules, listener);
}

// Undoes what a rule's highlight left in the view, sending only what really differs.
void kest_ansi_display_model::restore_view_colors() {
    if (suspended_) return;
    if (view_background_ != kest_player_rule::no_color || view_bold_) {
        view_background_ = kest_player_rule::no_color;
        view_bold_ = false;
        view_.view_set_decoration(view_background_, view_bold_);
    }
    if (view_color_ == current_color_ && view_flags_ == current_flags_) return;
    apply_view_colors(current_color_, current_flags_);
}

void kest_ansi_display_model::show_held_text(const char* text, int32_t length, const kest_held_color& color) {
    // The saved log keeps a run's code, not a highlight's colour: only a change of code closes the run.
    if (color.flags != pending_flags_ || color.code != pending_code_ || color.palette != pending_palette_) {
        flush_if_pending();
    }
    if (static_cast<int32_t>(pending_.size()) + length >= pending_capacity) flush_if_pending();
    // A flush leaves the current colour in these fields, but held text may have arrived under an
    // earlier one.
    if (pending_.empty()) {
        pending_color_ = color.color;
        pending_flags_ = color.flags;
        pending_code_ = color.code;
        pending_palette_ = color.palette;
    }
    pending_.append(text, static_cast<size_t>(std::min(length, pending_capacity)));
    if (length > 0) stamp_arriving_text(text, length);
    // The observer gets the code and flags the text came with, not a highlight's colour, and gets
    // them while suspended too.
    if (text_observer_) text_observer_->text_shown(std::string_view(text, length), color.code, color.flags);
    if (suspended_) return;
    if (view_color_ != color.color || view_flags_ != color.flags) apply_view_colors(color.color, color.flags);
    if (view_background_ != color.background || view_bold_ != color.bold) {
        view_background_ = color.background;
        view_bold_ = color.bold;
        view_.view_set_decoration(view_background_, view_bold_);
    }
    view_.view_add_text(text, length);
}

void kest_ansi_display_model::add_colored_text(const char* text, int32_t length) {
    if (hold_.active() && !own_text_) {
        // The colour goes along because later codes may change it before the held text is shown.
        hold_.add(text, length, {current_color_, current_flags_, current_code_, current_palette_}, *this);
        return;
    }
    // An empty run follows colour changes at once, so a difference here means there is text to
    // close.
    if (current_flags_ != pending_flags_ || current_color_ != pending_color_) render_flush();
    // A full run is closed and a new one of the same colour begun, so the saved log loses nothing.
    if (static_cast<int32_t>(pending_.size()) + length >= pending_capacity) flush_if_pending();
    pending_.append(text, static_cast<size_t>(std::min(length, pending_capacity)));
    // After the flushes above, so that while they drop lines every line feed counted is in the list.
    if (length > 0) stamp_arriving_text(text, length);
    if (text_observer_) text_observer_->text_shown(std::string_view(text, length), current_code_, current_flags_);
    if (!suspended_) view_.view_add_text(text, length);
}

void kest_ansi_display_model::render_flush() {
    if (pending_.size() == 0) {
        if (debug_level >= 1) debug_printf("kest_ansi_display - render_flush() - temp space was empty, WTF?\n");
        return;
    }
    render_list_.append(pending_.data(), static_cast<int32_t>(pending_.size()), pending_palette_, pending_flags_,
                        pending_code_);
    drop_oldest_runs();
    pending_.clear();
    pending_color_ = current_color_;
    pending_palette_ = current_palette_;
    pending_flags_ = current_flags_;
    pending_code_ = current_code_;
}

// The saved log keeps as many lines as the scrollback. Text that arrived
// while suspended and is dropped before it was ever shown makes resuming
// rebuild the view from what is kept, so nothing shows twice or with a gap.
void kest_ansi_display_model::drop_oldest_runs() {
    int64_t before = render_list_.line_feeds();
    size_t gone = render_list_.drop_lines_beyond(kest_textctrl_line_limit());
    int64_t first_kept = line_feeds_seen_ - render_list_.line_feeds();
    while (line_stamps_.size() > 1 && line_stamps_[1].first_line <= first_kept) line_stamps_.pop_front();
    if (!resume_point_ || render_list_.line_feeds() == before) return;
    // With the resume point at entry 10, losing 4 entries moves it to 6; losing 10 or more clears
    // it, and resume_updates then starts from an empty view.
    if (gone >= *resume_point_) resume_point_.reset();
    else *resume_point_ -= gone;
}

void kest_ansi_display_model::flush_if_pending() {
    if (pending_.size() > 0) render_flush();
}

void kest_ansi_display_model::suspend_updates() {
    if (suspended_) {
        if (debug_level >= 1) debug_printf("Error in kest_ansi_display::suspend_updates(), updates already suspended.\n");
        return;
    }
    // Text already shown must lie before the resume point, or it would be replayed as new.
    flush_if_pending();
    resume_point_ = render_list_.size();
    suspended_ = true;
}

void kest_ansi_display_model::resume_updates() {
    if (!suspended_) {
        if (debug_level >= 1) debug_printf("Error in kest_ansi_display::resume_updates(), updates not suspended.\n");
        return;
    }
    // Brings the text gathered meanwhile into the list, where the replay can find it.
    flush_if_pending();
    suspended_ = false;
    size_t from = 0;
    if (resume_point_) {
        from = *resume_point_;
    } else {
        view_.view_clear_text();
    }
    for (size_t i = from; i < render_list_.size(); ++i) {
        const kest_render_list_entry& entry = render_list_[i];
        uint32_t color = static_cast<uint32_t>((entry.red << 16) | (entry.green << 8) | entry.blue);
        apply_view_colors(color, entry.flags);
        view_.view_add_text(entry.text.data(), static_cast<int32_t>(entry.text.size()));
    }
    // New text continues in the colour that is current now, not in that of the last replayed run.
    apply_view_colors(current_color_, current_flags_);
    view_.view_show_last_line();
    resume_point_.reset();
}

void kest_ansi_display_model::clear_ansi_text() {
    hold_.reset();
    // Empties the run, so that reset_colors below can give it the new colour.
    flush_if_pending();
    render_list_.clear();
    line_stamps_.clear();
    line_feeds_seen_ = 0;
    at_line_start_ = true;
    // Without a resume point a suspended view is cleared when it resumes.
    resume_point_.reset();
    if (!suspended_) view_.view_clear_text();
    pending_color_ = current_color_ = 0;
    pending_flags_ = current_flags_ = 0;
    pending_code_ = current_code_ = 0;
    reset_colors();
}

bool kest_ansi_display_model::render_get_html_color(FILE* file, time_t when, bool with_times) {
    // Puts the open run into the file and makes the line counts agree for kept_line_time.
    flush_if_pending();
    kest_line_times times;
    if (with_times) times = [this](int64_t line) { return kept_line_time(line); };
    return kest_write_html_log(file, render_list_, when, times);
}

bool kest_ansi_display_model::write_plain_log(FILE* file, bool with_times) {
    flush_if_pending();
    kest_line_times times;
    if (with_times) times = [this](int64_t line) { return kept_line_time(line); };
    return kest_write_plain_log(file, render_list_, times);
}

int64_t kest_ansi_display_model::debug_fill_text() {
    int64_t written = 0;
    char line[50 * 11 + 2];
    for (int32_t row = 0; row < 20000; ++row) {
        int32_t words = rnd(50);
        for (int32_t w = 0; w < words; ++w) {
            int32_t n = rnd(10);
            int32_t length = 0;
            // The letters count down from the word's length: n = 3 gives "dcb" and then a blank, 4
            // bytes.
            for (int32_t k = n; k >= 1; --k) line[length++] = static_cast<char>('a' + k);
            line[length++] = ' ';
            uint32_t fg = static_cast<uint32_t>(((rnd(256) - 1) << 16) | ((rnd(256) - 1) << 8) | (rnd(256) - 1));
            uint32_t bg = static_cast<uint32_t>(((rnd(256) - 1) << 16) | ((rnd(256) - 1) << 8) | (rnd(256) - 1));
            view_.view_set_colors(fg, bg);
            view_.view_add_text(line, length);
            written += length;
        }
        view_.view_add_text("\n", 1);
    }
    return written;
}
