// The session's window and panels as a recorder: the main display becomes a
// string, every other call a line in a list, so tests can follow a session
// driven by a real server.
#pragma once

#include <string>
#include <vector>

#include "session/session_window.h"

// Stands in for both the window and the panels of a session, drawing nothing and keeping what it
// is told. Text for the main display is appended to one string in arrival order, and most other
// calls become a line in a list, formed as a word followed by the arguments. Simple states such as
// the title or hidden input keep just their latest value, and a few frequent calls are merely
// counted. Tests read these public fields directly, or ask called() for one line, and may reset
// them between steps. The login state also flows back to the session, so a test can set it
// beforehand.
class session_test_window : public kest_session_window, public kest_session_panels {
public:
    // --- kest_session_window ---
    void begin_notice() override { display += "\n"; }
    // Null adds nothing, since appending a null pointer to a string is not allowed.
    void write_notice_text(const char* text) override { display += text ? text : ""; }
    void show_notice(const char* text) override { display += std::string("\n\n") + text + "\n"; }
    void set_ansi_codes(int32_t first, int32_t second) override {
        calls.push_back("ansi " + std::to_string(first) + " " + std::to_string(second));
    }
    void reset_colors() override { calls.push_back("reset_colors"); }
    void refresh_main_display() override { ++refreshes; }
    // Takes exactly length bytes, so text needs no terminator. Tilde codes are stored as they
    // came, not interpreted, and share the string with plain output so the order of the two stays
    // visible.
    void display_tilde_text_main(const char* text, int32_t length) override { display.append(text, length); }
    void color_flash(const char* arguments) override { calls.push_back(std::string("color_flash ") + arguments); }
    void clear_new_text_flags() override { ++batches; }
    void write_output_text(const char* text, int32_t length) override { display.append(text, length); }
    void repaint_new_text() override { ++repaints; }
    // The request is recorded before it is refused. Returning false tells the session that no such
    // popup exists, which drives its apology in the main display; no popup can be opened through
    // this recorder.
    bool select_popup_output(const char* name, bool divert) override {
        calls.push_back(std::string(divert ? "divert " : "append ") + name);
        return false;
    }
    void end_popup_output(bool undivert) override { calls.push_back(undivert ? "undivert" : "unappend"); }
    void select_history_list(const char* name) override { history = name; }
    void set_hidden_input(bool on) override { hidden = on; }
    void set_editor_pushthrough(bool on) override { pushthrough = on; }
    void set_title(const char* text) override { title = text; }
    // Returns what the session last set or what a test wrote into the field, 0 at the start.
    int32_t login_state() override { return login; }
    void set_login_state(int32_t state) override { login = state; }
    void mark_layout_dirty() override { layout_dirty = true; }
    void layout_now() override { ++layouts; }
    // Null is written out as "(null)", so a config event without a value can be told from one with
    // an empty text.
    void config_cmd_process(const char* text) override { calls.push_back(std::string("config ") + (text ? text : "(null)")); }
    void beep() override { ++beeps; }

    // --- kest_session_panels: the ones the tests look at ---
    void show_disconnected_hints() override { calls.push_back("show_disconnected_hints"); }
    void destroy_all_popups() override { calls.push_back("destroy_all_popups"); }
    void stop_all_audio() override { calls.push_back("stop_all_audio"); }
    // The bool is converted as a number, so the lines read "directions 1" and "directions 0".
    void enable_direction_buttons(bool on) override { calls.push_back("directions " + std::to_string(on)); }
    // The mask is written in decimal: 0x81 becomes "exits 129".
    void set_exits(int32_t mask) override { calls.push_back("exits " + std::to_string(mask)); }
    void set_automap_exits(int32_t mask) override { calls.push_back("automap exits " + std::to_string(mask)); }
    void enable_fkey_buttons(bool on) override { calls.push_back("fkeys " + std::to_string(on)); }
    void queue_map_data(const char* data, int32_t length) override { calls.push_back("map " + std::string(data, length)); }
    // The lines keep their newlines, so an expected entry needs them too, as in "group 10 20
    // Zed\n".
    void update_group_members(const char* lines) override { calls.push_back(std::string("group ") + lines); }
    void set_ping(int32_t ms) override { calls.push_back("ping " + std::to_string(ms)); }
    void reset_status_bar() override { calls.push_back("reset_status_bar"); }
    void reset_status_display() override { calls.push_back("reset_status_display"); }
    void show_status_panels_from_config() override { calls.push_back("show_status_panels_from_config"); }
    // Written as current and maximum in turn: health 50 of 100, full mana and movement 80 of 100
    // give "vitals 50 100 100 100 80 100".
    void set_vitals(int32_t hp, int32_t max_hp, int32_t mana, int32_t max_mana, int32_t move, int32_t max_move) override {
        calls.push_back("vitals " + std::to_string(hp) + " " + std::to_string(max_hp) + " " + std::to_string(mana) + " " +
                        std::to_string(max_mana) + " " + std::to_string(move) + " " + std::to_string(max_move));
    }
    void set_exp_values(const std::vector<uint32_t>& progress) override { calls.push_back("exp " + join(progress)); }
    void set_enemy(const std::string& name, int32_t percent) override {
        calls.push_back("enemy " + name + " " + std::to_string(percent));
    }
    void clear_enemy() override { calls.push_back("clear_enemy"); }
    // The casts are there because join takes unsigned values; a negative icon value would show up
    // as a large number, -1 as 4294967295.
    void set_status_icons(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override {
        calls.push_back("icons " + join({uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(d), uint32_t(e)}));
    }
    // The printed time comes first and may hold spaces, then the five numbers in parameter order:
    // noon outdoors under a visible sky gives "sky 12:00 pm 1,1,0,0,720".
    void set_sky_and_time(const std::string& printed, int32_t outdoors, int32_t visible, int32_t overcast, int32_t v4,
                          int32_t minute) override {
        calls.push_back("sky " + printed + " " + join({uint32_t(outdoors), uint32_t(visible), uint32_t(overcast),
                                                       uint32_t(v4), uint32_t(minute)}));
    }
    // Bars separate the fields because names and commands may contain spaces, and an empty field
    // still keeps its place: "popup map|Map|300x200||" has neither command nor options.
    void create_popup_window(const std::string& name, const std::string& display_name, int32_t width, int32_t height,
                             const std::string& command, const std::string& options) override {
        calls.push_back("popup " + name + "|" + display_name + "|" + std::to_string(width) + "x" +
                        std::to_string(height) + "|" + command + "|" + options);
    }
    void setup_hint_button(int32_t n, const std::string& label, const std::string& action, const std::string& tip) override {
        calls.push_back("hint " + std::to_string(n) + "|" + label + "|" + action + "|" + tip);
    }
    void setup_fkey_button(int32_t n, const std::string& label, const std::string& action, const std::string& tip) override {
        calls.push_back("fkey " + std::to_string(n) + "|" + label + "|" + action + "|" + tip);
    }
    void clear_hints() override { calls.push_back("clear_hints"); }
    void show_area_name(const char* name) override { calls.push_back(std::string("area ") + name); }
    void show_walk_fail(int32_t direction) override { calls.push_back("walkfail " + std::to_string(direction)); }
    void set_combat(bool on) override { calls.push_back("combat " + std::to_string(on)); }
    void channel_send(const std::string& channel, const std::string& message) override {
        calls.push_back("channel " + channel + "|" + message);
    }
    void play_sound(const std::string& name) override { calls.push_back("sound " + name); }
    // Fade times and loop are left out of the line, so a test cannot check them here. The reason
    // is written on success as well, so the pointer must be valid on each call.
    bool music_operation(const std::string& channel, int32_t op, int32_t fadein, int32_t fadeout, int32_t loop,
                         const std::string& file, std::string* reason) override {
        calls.push_back("music " + channel + " " + std::to_string(op) + " " + file);
        *reason = "no soundpack";
        // A test sets refuse_music to follow the session's path for a failed operation; otherwise
        // the call succeeds.
        return refuse_music ? false : true;
    }
    // Slashes part the four lists, so an empty one stays visible: {1,2}, {}, {3} and {} give
    // "terrain 1,2//3/".
    void set_terrain_colors(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            const std::vector<uint32_t>& c, const std::vector<uint32_t>& d) override {
        calls.push_back("terrain " + join(a) + "/" + join(b) + "/" + join(c) + "/" + join(d));
    }

    // Matches a whole line, arguments included: "exits 129" is found by that text and not by
    // "exits". It tells neither how often nor in what order calls came; compare the list itself
    // for that.
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    // The comma goes in front of each value but the first, found by the result still being empty:
    // {1,2,3} gives "1,2,3" and an empty list gives an empty string.
    static std::string join(const std::vector<uint32_t>& values) {
        std::string out;
        for (uint32_t v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
        return out;
    }

    std::string display;
    // Grows until a test clears it, so clear it before checking that a step made no call.
    std::vector<std::string> calls;
    // Starts as it would before any connection, and select_history_list replaces it.
    std::string history = "disconnected";
    std::string title = "Ormhold";
    bool hidden = false;
    bool pushthrough = false;
    bool layout_dirty = false;
    bool refuse_music = false;
    int32_t login = 0;
    // The counters run from construction and are not touched by clearing the call list, so a test
    // compares totals.
    int refreshes = 0;
    int batches = 0;
    int repaints = 0;
    int layouts = 0;
    int beeps = 0;
};
