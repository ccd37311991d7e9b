// What an ANSI display does with interpreted text, without a window: the
// colour state, the pending run, the render list (the saved log, kept to the
// scrollback line limit like the view) and the suspension of updates. The window it draws into is reached through
// kest_ansi_text_view, which kest_ansi_display implements on its text control
// and tests implement with a recorder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wall_clock.h"
#include "display/ansi_parser.h"
#include "display/ansi_palette.h"
#include "display/line_hold.h"
#include "display/render_list.h"

class kest_ansi_text_view {
public:
    virtual ~kest_ansi_text_view() = default;
    // Colours are 0xRRGGBB. The background is one colour for the whole text area.
    virtual void view_set_colors(uint32_t foreground, uint32_t background) = 0;
    // Bytes, not characters; length > 0.
    virtual void view_add_text(const char* text, int32_t length) = 0;
    // A highlight's decoration for the text added next: a background behind it
    // (0xRRGGBB or kest_player_rule::no_color) and bold letters. A view
    // that cannot show them ignores it.
    virtual void view_set_decoration(int32_t background, bool bold) {}
    virtual void view_clear_text() = 0;
    // Shows the last line without changing the scroll-lock state.
    virtual void view_show_last_line() = 0;
    // Whole text rows the window shows, at least 1.
    virtual int32_t view_visible_rows() = 0;
};

// Told of each line the display completes, as the player reads it: colour
// codes interpreted, without the line feed. Whatever reads the game text
// besides the window itself (speech, a review view, a session log, the
// player's cues) listens here. An observer must not feed text back into the
// display it observes from inside the call.
class kest_line_observer {
public:
    virtual ~kest_line_observer() = default;
    virtual void line_completed(std::string_view plain_line) = 0;
};

// Told of the same text as it is shown, with the colour it is shown in (the
// ANSI code and flags, see kest_html_class_for): what a coloured session log needs.
class kest_text_observer {
public:
    virtual ~kest_text_observer() = default;
    virtual void text_shown(std::string_view text, int32_t code, int32_t flags) = 0;
};

class kest_ansi_display_model : private kest_ansi_parser_client, private kest_line_hold_sink {
public:
    // Background of the whole text area while the reverse attribute is current.
    static constexpr uint32_t reverse_background = 0x404040;

    // Starts in normal white (reset_colors), which is applied to the view at once.
    explicit kest_ansi_display_model(kest_ansi_text_view& view);

    void xdisplay_ansi_text(const char* text, int32_t length);
    void display_tilde_text(const char* text, int32_t length);
    // The client's own messages (notices, the echo of typed lines): ANSI text
    // that the player's rules never judge, so a gag cannot hide the client's
    // answer to the command that set it. A received line still open is shown first.
    void xdisplay_own_text(const char* text, int32_t length);

    // One attribute or colour code (the values of the "m" sequence), then the colour-state change.
    void process_ansi_m_code(int32_t value);
    // The client's own coloured messages: two codes in a row, e.g. (1, 0x31) for bright red.
    void set_ansi_codes(int32_t first, int32_t second);
    // Flags 0 and normal white, applied even if white was already current.
    void reset_colors();
    // Empties the render list and (unless suspended) the view.
    void clear_ansi_text();

    // While suspended, text still reaches the render list but not the view;
    // resuming replays what arrived meanwhile. Both log misuse and do nothing else.
    void suspend_updates();
    void resume_updates();
    bool is_suspended() const { return suspended_; }

    // The player's rules judge each line before it is shown (line_hold.h);
    // null rules show text as it comes. Neither is owned; what is held is shown first.
    void set_line_rules(const kest_rule_engine* rules, kest_line_rule_listener* listener);

    // Future text uses this palette (font_colors_setting numbers); text already shown keeps its colours.
    void set_palette(int32_t palette_id);
    int32_t palette() const { return palette_id_; }

    // The saved logs. The pending run is flushed into the render list first.
    // With times, each line starts with the time it began to arrive.
    bool render_get_html_color(FILE* file, time_t when = time(nullptr), bool with_times = false);
    bool write_plain_log(FILE* file, bool with_times = false);
    // The clock that stamps arriving lines for the saved logs (the system's by default; kept by reference).
    void set_clock(const kest_wall_clock& clock) { clock_ = &clock; }
    // Seconds since 1970 when the render list's text line n (0: the first kept) began to arrive; -1 when unknown.
    int64_t kept_line_time(int64_t line) const;

    // Fills the view with 20,000 lines of random words in random colours, bypassing
    // the render list. Returns the letters and spaces written.
    int64_t debug_fill_text();

    // Observers are told in the order they were added; the display does not own them.
    // A line still open when the first observer is added is told in part.
    void add_line_observer(kest_line_observer* observer);
    void remove_line_observer(kest_line_observer* observer);
    // The open line's plain text so far (a prompt waits here for its line feed);
    // kept only while an observer is added, else empty.
    const std::string& open_line() const { return observed_line_; }
    // At most one; null for none. The display does not own it.
    void set_text_observer(kest_text_observer* observer) { text_observer_ = observer; }
    // Moves the text not yet in the render list into it, so the list holds everything shown.
    void flush_pending() { flush_if_pending(); }

    // Set whenever either interpreter is given text; the receiver of a batch clears it.
    bool new_text = false;

    const kest_render_list& render_list() const { return render_list_; }
    uint32_t current_color() const { return current_color_; }
    int32_t current_flags() const { return current_flags_; }
    int32_t current_code() const { return current_code_; }

private:
    void parser_text(const char* text, int32_t length) override;
    void parser_line_end() override;
    void parser_m_code(int32_t value) override;
    void parser_reset() override;

    void process_color_state_change();
    void add_colored_text(const char* text, int32_t length);
    void render_flush();
    void drop_oldest_runs();
    void flush_if_pending();
    void apply_view_colors(uint32_t color, int32_t flags);
    void show_held_text(const char* text, int32_t length, const kest_held_color& color) override;
    // After held text was shown in its own colours, the view goes on in the current ones.
    void restore_view_colors();

    kest_ansi_text_view& view_;
    kest_ansi_parser parser_{*this};
    int32_t palette_id_ = KEST_PALETTE_DEFAULT;

    // The state the codes change.
    int32_t flags_ = 0;
    int32_t code_ = 0;
    // The pair last turned into a colour; -1 until the first.
    int32_t last_flags_ = -1;
    int32_t last_code_ = -1;
    // The colour in use and the pair it came from.
    uint32_t current_color_ = 0;
    int32_t current_flags_ = 0;
    int32_t current_code_ = 0;
    int32_t current_palette_ = 0;

    // Text since the colour last changed, with the values current when it began.
    static constexpr int32_t pending_capacity = 5999;  // bytes; a fuller run is closed first
    std::string pending_;
    uint32_t pending_color_ = 0;
    int32_t pending_flags_ = 0;
    int32_t pending_code_ = 0;
    int32_t pending_palette_ = 0;  // the palette pending_color_ came from: the saved log keeps the pair

    // The colours last given to the view.
    uint32_t view_color_ = 0;
    int32_t view_flags_ = -1;
    int32_t view_background_ = kest_player_rule::no_color;
    bool view_bold_ = false;

    kest_line_hold hold_;
    bool own_text_ = false;  // xdisplay_own_text is feeding the parser

    kest_render_list render_list_;
    bool suspended_ = false;
    std::vector<kest_line_observer*> line_observers_;
    kest_text_observer* text_observer_ = nullptr;

    // Arrival times: lines from first_line on (counted since the last clear)
    // began to arrive at seconds; one entry per second that saw lines begin.
    struct line_stamp {
        int64_t first_line;
        uint32_t seconds;
    };
    void stamp_arriving_text(const char* text, int32_t length);
    const kest_wall_clock* clock_ = &kest_system_wall_clock();
    std::deque<line_stamp> line_stamps_;
    int64_t line_feeds_seen_ = 0;  // since the last clear
    bool at_line_start_ = true;
    std::string observed_line_;  // the open line's text, kept only while someone observes
    // Index of the first entry added after suspension; empty when the text was
    // cleared while suspended (the view is then rebuilt from the start).
    std::optional<size_t> resume_point_;
};
