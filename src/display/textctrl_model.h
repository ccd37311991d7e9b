// The scrollback text control's model: the text, its wrapping into display
// lines, scrolling and scroll lock, selection, clickable addresses and the
// background colour flash, and painting all of it into a kest_bitmap. No
// window here: kest_textctrl (textctrl.h) is the wx window built on it, and
// the hooks at the bottom are how the model asks that window to act.
//
// Storage. The text is kept in order in one byte store (tabs already
// expanded to spaces, line feeds kept); colours are runs over it, 8 bytes
// each. A display ("render") line is just the position where it starts and
// whether a line feed ended it (8 bytes), so wrapping never copies text and
// a stored line costs little more than its bytes. Lines are counted from 0;
// the last line is the one being filled.
//
// Line limit. At most kest_textctrl_line_limit() lines ended by a line feed
// are kept (the scrollback_lines setting, 500,000 by default); beyond that
// the oldest are dropped as new ones arrive, in whole text lines with all
// their display lines. Line numbers then shift down: the view stays on the
// same text when scrolled back, and a selection keeps its text, is clipped
// to the first kept line when it began in dropped text, or is cleared when
// all of it was dropped.
//
// Wrapping. A line is broken when its pixel width reaches the text area width
// (greater than or equal), after the last space before the character that
// overflowed (the space stays on the upper line), else just before that
// character; a single character wider than the area gets a line of its own.
//
// Units: pixels for geometry, lines for scrolling, ticks of 60 ms for flashes.
// All calls come from one thread; the mutex guards add_text, clear_text,
// reflow and painting against each other and is re-entered by their own paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/wall_clock.h"
#include "display/colorflash.h"
#include "display/line_limit.h"
#include "display/split_layout.h"
#include "display/text_decorations.h"
#include "display/text_store.h"
#include "draw/bitmap.h"
#include "draw/glyph_table.h"

struct kest_textctrl_border_style {
    int32_t inner_width = 1;
    kest_rgb inner_following{128, 128, 128};
    kest_rgb inner_locked{192, 0, 0};
    int32_t outer_width = 1;
    kest_rgb outer_following{255, 255, 255};
    kest_rgb outer_locked{255, 0, 0};
};

// A character position: line index and character offset within the line.
struct kest_textctrl_position {
    int32_t line = 0;
    int32_t offset = 0;
    auto operator<=>(const kest_textctrl_position&) const = default;
};

// What a mouse event carries, in the control's client coordinates.
struct kest_textctrl_mouse_event {
    int32_t x = 0;
    int32_t y = 0;
    bool left_down = false;      // the left button went down (or double-clicked)
    bool double_click = false;   // the left button was double-clicked (left_down is set too)
    bool left_up = false;        // the left button went up
    bool motion = false;         // the pointer moved
    bool left_held = false;
    bool middle_held = false;
    bool right_held = false;
    bool middle_down = false;    // went down or double-clicked
    int32_t wheel_rotation = 0;  // > 0 away from the user (scroll up)
};

// Display lines: where each starts in the text block, and whether a line feed ended it.
struct kest_textctrl_render_line {
    uint64_t begin : 63;
    uint64_t hard_end : 1;
};

// Colour (0xRRGGBB) from this position of the text on.
struct kest_textctrl_chunk {
    uint64_t begin : 40;
    uint64_t color : 24;
};

// Arrival time of the text from this position on, for the timestamps gutter:
// one entry per run of lines that began in the same second.
struct kest_textctrl_stamp {
    uint64_t begin;
    uint32_t seconds;  // since 1970
};

// Whether clicking an address opens it (the url_hotlinking option); on by default.
void kest_textctrl_set_url_detection(bool on);
bool kest_textctrl_url_detection();

class kest_scrollback_search;

class kest_textctrl_model {
public:
    static constexpr int32_t max_run_length = 5999;  // bytes kept per line end within one add_text
    static inline const kest_rgb selection_background{64, 64, 64};

    kest_textctrl_model();
    virtual ~kest_textctrl_model() = default;

    // --- text ---
    // Appends text in the current foreground colour. A tab becomes spaces up to
    // the next multiple of 8 columns; line feeds start new lines (right after
    // construction or clear_text leading line feeds are dropped). Does not
    // repaint: the owner refreshes once after a batch.
    void add_text(const char* text);
    // The same for text of a length in bytes (it may hold no terminator).
    void add_text(const char* text, size_t length);
    void clear_text();
    // Foreground for new text; the background (and the colour a flash returns to).
    void set_colors(const kest_rgb& foreground, const kest_rgb& background);
    // Decoration for new text (text_decorations.h): a background behind it
    // (0xRRGGBB, or kest_text_decoration::no_background) and bold letters.
    // Both off by default; clear_text does not change it.
    void set_decoration(int32_t background, bool bold);
    void set_line_wrap(bool on);
    // Re-wraps all text (the width, font or wrap mode changed).
    void reflow();

    // --- geometry and font ---
    // Takes the glyphs text is measured and drawn with (kept by pointer; null draws nothing).
    void set_font(const kest_glyph_table* font);
    // Client size, and the width of the scroll bar lying over the right edge
    // (0 when hidden). Re-wraps when the text area width changed, then scrolls
    // to the end (as any layout does) and repaints.
    void set_geometry(int32_t client_width, int32_t client_height, int32_t scroll_bar_width);
    // Pixels at the right edge that other windows cover (the main display's
    // embedded map and group panels; 0 for none): text wraps left of them, so
    // no word hides under a panel whatever row it scrolls to. Re-wraps, scrolls
    // to the end and repaints as set_geometry does when the width changed.
    void set_covered_right(int32_t width);
    // Width text wraps at: client width less the scroll bar or the covered
    // width (the wider) and the border on both sides.
    int32_t text_area_width() const;
    int32_t line_height() const { return line_height_; }
    int32_t visible_rows() const;
    int32_t char_width(uint8_t c) const { return char_widths_[c]; }

    // --- timestamps ---
    // The clock that stamps arriving text (the system's by default; kept by reference).
    void set_clock(const kest_wall_clock& clock) { clock_ = &clock; }
    // Each text line's arrival time, "HH:MM:SS", in a gutter left of the text
    // on its first display row; the text re-wraps beside the gutter.
    void set_timestamps_shown(bool on);
    bool timestamps_shown() const { return timestamps_shown_; }
    // Seconds since 1970 when the text line holding this display line began to arrive; -1 without text.
    int64_t line_time(int32_t line) const;
    // Width of the gutter in pixels (0 while timestamps are hidden).
    int32_t gutter_width() const;

    // --- split view while scrolled back (split_layout.h); off until switched on ---
    void set_split_view(bool on);
    bool split_open() const { return split_parts().split; }
    kest_split_layout::parts split_parts() const;
    const kest_split_layout& split_layout() const { return split_; }

    // --- options ---
    void set_scroll_lock_disabled(bool flag) { lock_disabled_ = flag; }
    void set_border(bool on, bool only_when_locked);
    void set_border_style(const kest_textctrl_border_style* style);  // null: the shared default
    // Top-down: the view position names the top row and new text never moves the view.
    void set_top_down(bool flag) { top_down_ = flag; }

    // --- scrolling ---
    int32_t get_scroll_position() const;
    void set_scroll_position(int32_t position);
    void show_last_line();
    void scroll_to_end();
    void lock_scrolling();
    void scroll_up_lines(int32_t n);    // n capped to 1..half the visible rows
    void scroll_down_lines(int32_t n);
    void page_up();
    void page_down();
    bool is_following() const { return following_; }
    bool user_locked() const { return user_locked_; }
    // The scroll bar's thumb moved to position.
    void scroll_bar_moved(int32_t position);
    int32_t view_position() const { return view_position_; }
    // Pushes the scroll bar state through scroll_bar_changed() if text arrived since the last push.
    void update_scroll_bar_if_dirty();

    // --- selection and mouse ---
    void mouse_event(const kest_textctrl_mouse_event& event);
    void mouse_capture_lost();
    // One step of scrolling while a selection is dragged outside; false when it should stop.
    bool autoscroll_tick();
    kest_textctrl_position translate_xy_to_line_and_offset(int32_t x, int32_t y);
    // Opens (through handle_url_click) the address at the position, if any.
    bool url_clicked_on(int32_t line, int32_t offset);
    void clear_selection();
    bool has_selection() const { return selection_shown_; }
    void select(const kest_textctrl_position& from, const kest_textctrl_position& to);
    // A double click: selects the word at the position (or the run of blanks
    // and punctuation there), within its line of text even where it wraps;
    // then the selection is copied and offered as the primary selection.
    // Word characters are those of is_word_character (core/words.h).
    void select_word_at(const kest_textctrl_position& at);
    // Selects every line kept, copied and offered like any selection. Nothing when there is no text.
    void select_all();
    // The selected text: wrapped lines joined, line feeds as "\r\n". False when a line is missing.
    bool selection_text(std::string* text);
    void copy_selection_to_clipboard();

    // --- colour flash ---
    // "start end duration [colour duration]..." (colours RRGGBB, durations in 60 ms ticks).
    void parse_colorflash(const char* args);
    static kest_rgb GetColorFromHexString(const char* text) { return kest_color_from_hex_string(text); }
    // One 60 ms flash step; false (nothing changed) when no flash is running.
    bool flash_tick();
    const kest_rgb& background() const { return background_; }

    // --- reading the lines (painting, copying, tests) ---
    int32_t last_line() const { return static_cast<int32_t>(lines_.size()) - 1; }
    std::string line_text(int32_t line) const;
    bool line_hard_end(int32_t line) const { return line >= 0 && line <= last_line() && lines_[line].hard_end; }
    // Bytes of memory the stored text, colours and lines take.
    size_t memory_bytes() const;
    // Lines ended by a line feed that are kept, and display lines dropped so far by the line limit.
    int64_t text_lines() const { return text_lines_; }
    int64_t dropped_lines() const { return dropped_lines_; }

    // --- find (textctrl_find.cpp) ---
    // Matches are drawn on these backgrounds under the text, whose colours stay.
    static inline const kest_rgb find_match_background{110, 80, 0};
    static inline const kest_rgb find_current_background{0, 110, 200};
    // The search whose matches are highlighted (kept by pointer, read while painting); null for none.
    void set_find_highlights(const kest_scrollback_search* search);
    // Brings the line holding a text position into view (mid-screen when it was
    // not shown), locking or following as the player's own scrolling does.
    void scroll_to_text(uint64_t position);
    // The text position just past the bottom row shown: where a search looks back from.
    uint64_t view_end_position() const;
    const kest_text_store& text_store() const { return text_; }
    const kest_text_decorations& decorations() const { return decorations_; }

    // Draws the visible rows, the selection and the border into a bitmap of the client size.
    void paint_into(kest_bitmap& bitmap);

    // The control's own reactions, for the window or a subclass to replace.
    virtual void handle_url_click(const char* url);
    virtual void handle_middle_mouse_click();
    virtual void notify_scroll_lock_change();

protected:
    // Requests from the model to the window around it; all do nothing here.
    virtual void repaint() {}
    virtual void scroll_bar_changed(int32_t position, int32_t thumb, int32_t range, int32_t page) {}
    virtual void put_on_clipboard(const std::string& text) {}
    // Offer the text as the desktop's primary selection (a middle click elsewhere pastes it).
    virtual void put_on_primary_selection(const std::string& text) {}
    virtual void capture_mouse() {}
    virtual void release_mouse() {}
    virtual void start_autoscroll_timer() {}  // call autoscroll_tick() every 60 ms until it returns false
    virtual void start_flash_timer() {}       // call flash_tick() every 60 ms until it returns false
    // Glyphs for bold text, drawn at the regular font's advances; null (the
    // default) draws the regular glyphs twice, one pixel apart.
    virtual const kest_glyph_table* bold_font() { return nullptr; }

    std::recursive_mutex mutex_;

private:
    // textctrl_text.cpp
    void append_byte(char c);
    void stamp_arriving_text();
    void drop_oldest_lines();
    void shift_positions(int32_t dropped);
    void flow_to(uint64_t end);
    void break_and_advance_line();
    void start_line(uint64_t begin, bool after_line_feed);
    uint64_t line_end(int32_t line) const;
    int64_t width_of(uint64_t from, uint64_t to) const;

    // textctrl_scroll.cpp
    void set_view_position(int32_t position);
    void scroll_by_lines(int32_t delta);
    void update_scroll_bar();
    int32_t half_rows() const;
    int32_t top_down_last_top() const;

    // textctrl_mouse.cpp
    bool divider_event(const kest_textctrl_mouse_event& e);

    // textctrl_selection.cpp
    void normalize_selection();
    void copy_and_repaint_selection();
    void publish_selection();
    bool find_address(int32_t line, int32_t offset, int32_t* start, int32_t* end);
    kest_textctrl_position position_of(uint64_t text_position) const;
    int32_t bottom_row_top() const;

    // textctrl_paint.cpp
    int32_t border_thickness() const;
    // The height the scrolled view takes: the upper part while split, else all.
    int32_t scrolled_height() const;
    void paint_rows_up(kest_bitmap& bitmap, int32_t line, int32_t bottom_top, int32_t lowest_top);
    void paint_lower_part(kest_bitmap& bitmap, const kest_split_layout::parts& parts);
    void paint_stamp(kest_bitmap& bitmap, int32_t line, int32_t y);
    void paint_line(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y);
    void paint_border(kest_bitmap& bitmap);
    // textctrl_find.cpp
    void paint_find_highlights(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y);
    // textctrl_decorate.cpp
    void paint_decoration_backgrounds(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y);
    void draw_bold_text(kest_bitmap& bitmap, const char* text, int32_t length, int32_t x, int32_t y,
                        const kest_rgb& color);

    // Text and lines.
    kest_text_store text_;
    std::deque<kest_textctrl_chunk> chunks_;
    kest_text_decorations decorations_;
    int32_t decoration_background_ = kest_text_decoration::no_background;  // for new text
    bool decoration_bold_ = false;
    bool decorating_ = false;  // either of the two is set
    std::deque<kest_textctrl_render_line> lines_;
    int64_t text_lines_ = 0;     // lines in lines_ with hard_end set
    int64_t dropped_lines_ = 0;  // display lines dropped by the limit since construction
    uint64_t flowed_to_ = 0;       // bytes of text_ already flowed into lines
    int64_t last_line_width_ = 0;  // pixel width of the last line's text so far
    int32_t column_ = 0;           // column in the current line, for tabs
    int32_t run_length_ = 0;       // bytes kept since the last line end in this add_text
    bool at_start_ = true;
    bool lines_advanced_ = false;

    // Font and geometry.
    const kest_glyph_table* font_ = nullptr;
    int32_t char_widths_[256] = {};
    int32_t line_height_ = 1;
    int32_t client_width_ = 0;
    int32_t client_height_ = 0;
    int32_t scroll_bar_width_ = 0;
    int32_t covered_right_ = 0;
    int32_t last_wrap_width_ = -1;

    // Options and colours.
    bool wrap_ = true;
    bool lock_disabled_ = false;
    bool border_on_ = false;
    bool border_only_when_locked_ = false;
    bool top_down_ = false;
    const kest_textctrl_border_style* border_style_ = nullptr;
    kest_rgb foreground_{255, 255, 255};
    kest_rgb background_{0, 0, 0};
    kest_rgb base_background_{0, 0, 0};

    // Scrolling.
    int32_t view_position_ = 0;
    bool following_ = true;
    bool user_locked_ = false;
    bool scroll_bar_dirty_ = true;

    // Selection.
    kest_textctrl_position anchor_, current_, sel_start_, sel_end_;
    bool selection_shown_ = false;
    bool mouse_captured_ = false;
    bool ignore_until_left_up_ = false;
    int32_t autoscroll_speed_ = 0;  // lines per tick, negative upwards

    kest_textctrl_colorflash_list flashes_;

    const kest_scrollback_search* find_ = nullptr;
    // Timestamps and the split.
    const kest_wall_clock* clock_ = &kest_system_wall_clock();
    std::deque<kest_textctrl_stamp> stamps_;
    bool timestamps_shown_ = false;
    kest_split_layout split_;
    bool dragging_divider_ = false;
};
