// kest_ansi_display: a scrollback text control that understands ANSI escape
// sequences and tilde colour codes, keeps every run it showed for the saved
// logs, and can suspend and resume updates. The interpretation lives in
// kest_ansi_display_model; this class connects it to the text control.
//
// Text added through the interpreters is not repainted at once: the receiver
// of a batch checks new_text() and refreshes once (see textctrl.h).
#pragma once

#include <cstdio>
#include <ctime>

#include "display/ansi_display_model.h"
#include "display/textctrl.h"

class kest_ansi_display : public kest_textctrl, private kest_ansi_text_view {
public:
    // Starts in normal white with the scroll-lock border on.
    kest_ansi_display(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Length in bytes.
    void xdisplay_ansi_text(const char* text, int32_t length) { model_.xdisplay_ansi_text(text, length); }
    void display_tilde_text(const char* text, int32_t length) { model_.display_tilde_text(text, length); }
    // The client's own messages, never judged by the player's rules.
    void xdisplay_own_text(const char* text, int32_t length) { model_.xdisplay_own_text(text, length); }
    void process_ansi_m_code(int32_t value) { model_.process_ansi_m_code(value); }
    // The client's own coloured messages, e.g. (1, 0x31) for bright red.
    void set_ansi_codes(int32_t first, int32_t second) { model_.set_ansi_codes(first, second); }
    void reset_colors() { model_.reset_colors(); }
    void clear_ansi_text() { model_.clear_ansi_text(); }
    void add_line_observer(kest_line_observer* observer) { model_.add_line_observer(observer); }
    void remove_line_observer(kest_line_observer* observer) { model_.remove_line_observer(observer); }
    void set_text_observer(kest_text_observer* observer) { model_.set_text_observer(observer); }
    void flush_pending() { model_.flush_pending(); }
    std::string_view open_line() const { return model_.open_line(); }
    void suspend_updates() { model_.suspend_updates(); }
    void resume_updates() { model_.resume_updates(); }
    bool updates_suspended() const { return model_.is_suspended(); }
    // The player's rules judge each received line before it is shown (null: none).
    void set_line_rules(const kest_rule_engine* rules, kest_line_rule_listener* listener) {
        model_.set_line_rules(rules, listener);
    }
    // 0 default, 1 bright, 2 ZMud-style, 3 GMud-style; for text added afterwards.
    void set_palette(int32_t font_colors_setting) { model_.set_palette(font_colors_setting); }

    // The saved logs; files are expected open in binary mode.
    bool render_get_html_color(FILE* file, time_t when = time(nullptr), bool with_times = false) {
        return model_.render_get_html_color(file, when, with_times);
    }
    bool write_plain_log(FILE* file, bool with_times = false) { return model_.write_plain_log(file, with_times); }

    // 20,000 lines of random coloured words straight into the control (not the
    // log), then a count line on the display and record sizes in the debug log.
    void debug_fill();

    // Set when either interpreter got text; the batch receiver clears it.
    bool new_text() const { return model_.new_text; }
    void clear_new_text() { model_.new_text = false; }

    const kest_ansi_display_model& model() const { return model_; }

private:
    void view_set_colors(uint32_t foreground, uint32_t background) override;
    void view_add_text(const char* text, int32_t length) override;
    void view_set_decoration(int32_t background, bool bold) override;
    void view_clear_text() override;
    void view_show_last_line() override;
    int32_t view_visible_rows() override;

    kest_ansi_display_model model_;
};
