#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/zconfig.h"
#include "config/zconfig_audio.h"
#include "config/zconfig_view.h"
#include "config_scratch.h"

namespace {

// Stands in for the main window, which is not part of this library: it keeps
// the fonts it was given and writes down every other call.
class recording_view : public zconfig_view {
public:
    // Off by default, so a test sees the logged-out behaviour unless it sets this before making
    // its change. It matters for the status bar: logged out, the check item and the layout are
    // updated but show_status_bar() is not called.
    bool logged_in_ = false;
    // Fonts are kept as state and leave no trace in calls, so a font change has to be checked here
    // or through the manager's own font getters.
    config_font text_font{"Fixed", 9};
    config_font button_font{"Fixed", 9};
    // Calls in order of arrival, joined by "; ". Comparing the whole text checks order, arguments
    // and the absence of extra calls at once, and an empty text means that no recorded call was
    // made.
    std::string calls;

    bool logged_in() const override { return logged_in_; }
    config_font text_font_in_use() const override { return text_font; }
    config_font button_font_in_use() const override { return button_font; }
    // The item is written as its number and the flag as 0 or 1, because std::to_string promotes a
    // bool to int. check() below builds the same text for expectations, so the two formats have to
    // change together.
    void set_check(zconfig_check_item item, bool on) override {
        add("check " + std::to_string(static_cast<int>(item)) + "=" + std::to_string(on));
    }
    // Has to stay in the same format as radio() below, which the expected texts are built with.
    void set_radio(zconfig_radio_group group, int32_t value) override {
        add("radio " + std::to_string(static_cast<int>(group)) + "=" + std::to_string(value));
    }
    void mark_layout_dirty() override { add("layout_dirty"); }
    void set_editor_keypad_walking(bool on) override { add("editor_keypad " + std::to_string(on)); }
    void set_editor_pushthrough(bool on) override { add("editor_pushthrough " + std::to_string(on)); }
    void set_tooltips_enabled(bool on) override { add("tooltips " + std::to_string(on)); }
    void set_compact_font(bool on) override { add("compact " + std::to_string(on)); }
    void set_url_hotlinking(bool on) override { add("hotlinking " + std::to_string(on)); }
    void show_timestamps(bool on) override { add("timestamps " + std::to_string(on)); }
    void set_split_scrollback(bool on) override { add("split " + std::to_string(on)); }
    void set_scrollback_lines(int32_t lines) override { add("scrollback " + std::to_string(lines)); }
    void select_palette(int32_t setting) override { add("palette " + std::to_string(setting)); }
    // Only faces other than "Missing" exist here.
    void apply_text_font(const config_font& wanted) override { apply(text_font, wanted); }
    void apply_button_font(const config_font& wanted) override { apply(button_font, wanted); }
    void show_channel_window(bool shown) override { add("channel_window " + std::to_string(shown)); }
    void show_main_scrollbar(bool shown) override { add("scrollbar " + std::to_string(shown)); }
    void show_status_bar(bool shown) override { add("status_bar " + std::to_string(shown)); }
    void show_sky_bar(bool shown) override { add("sky_bar " + std::to_string(shown)); }
    // The flags are written without separators in the order hp, exp, enemy, so with just the enemy
    // bar off the text reads "vital_bars 110".
    void set_vital_bars(bool hp, bool exp, bool enemy) override {
        add("vital_bars " + std::to_string(hp) + std::to_string(exp) + std::to_string(enemy));
    }
    void show_vital_display(bool shown) override { add("vital_display " + std::to_string(shown)); }
    void hide_group_display() override { add("hide_group"); }
    void place_automap_and_group_display() override { add("place_automap_group"); }
    void set_automap_size(int32_t size) override { add("automap_size " + std::to_string(size)); }
    void apply_button_theme(int32_t code) override { add("button_theme " + std::to_string(code)); }
    void apply_background(int32_t code, int32_t style) override {
        add("background " + std::to_string(code) + "," + std::to_string(style));
    }

private:
    void add(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
    // The size is taken over even when the face is refused: {"Missing", 15} applied to {"Fixed",
    // 9} leaves {"Fixed", 15}. An empty face name also keeps the current face.
    void apply(config_font& font, const config_font& wanted) {
        font.point_size = wanted.point_size;
        if (!wanted.face_name.empty() && wanted.face_name != "Missing") font.face_name = wanted.face_name;
    }
};

// The sound card seam: records what the switches asked of audio output.
class recording_audio : public zconfig_audio {
public:
    bool running = true;
    // Cleared by a test to make start_output() fail.
    bool can_start = true;
    bool effects_suspended = false;
    bool music_suspended = false;
    // A count and not a flag, so that a second, needless stop would show up.
    int stops = 0;

    bool output_enabled() const override { return running; }
    // Assigns and returns the same value, so a refused start also leaves output_enabled()
    // reporting false.
    bool start_output() override { return running = can_start; }
    void stop_output() override {
        running = false;
        ++stops;
    }
    void set_effects_suspended(bool s) override { effects_suspended = s; }
    void set_music_suspended(bool s) override { music_suspended = s; }
};

// Expected text for one set_check() call. Taking the number from the enumerator keeps the
// expectations valid if the enumeration is reordered.
std::string check(zconfig_check_item item, bool on) {
    return "check " + std::to_string(static_cast<int>(item)) + "=" + std::to_string(on);
}
std::string radio(zconfig_radio_group group, int32_t value) {
    return "radio " + std::to_string(static_cast<int>(group)) + "=" + std::to_string(value);
}

class zconfig_manager : public config_scratch {
protected:
    void SetUp() override {
        config_scratch::SetUp();
        system.load_system_config_file("ormhold.cfg");  // none yet; remembers the name for saving
    }
    // The path is put together here without asking the manager, so checks on it also pin the
    // directory and the file naming.
    std::string char_file(const char* name) const { return directory + "/char_configs/" + name + ".cfg"; }

    // Managers work on this object and not on a private copy: after a switch or a save the tests
    // read the new curr_config from here. As a fixture member it outlives the managers created
    // inside the test bodies.
    kest_client_system_config system;
};

}  // namespace

TEST_F(zconfig_manager, login_saves_the_previous_character_and_copies_its_settings) {
    ZConfig manager(system);
    manager.setup_default_config(system.curr_config.c_str());
    // Compares addresses, not contents: before a character is activated, the active configuration
    // is the default object itself.
    EXPECT_EQ(&manager.active_config(), &manager.default_config());

    manager.activate_session_config("Alice");
    EXPECT_EQ(manager.get_name(), "Alice");
    // Both values differ from what Alice started with, so finding them later under Bob and in
    // Alice's file shows that they were really carried over and written.
    manager.set_local_echo(false);
    manager.set_input_height(120);
    EXPECT_FALSE(std::filesystem::exists(char_file("Alice")));  // written when it is left or saved

    // Leaving Alice writes her file. Bob has no file yet, so his configuration is made from the
    // one that was active.
    manager.activate_session_config("Bob");
    EXPECT_EQ(manager.get_name(), "Bob");
    EXPECT_EQ(manager.get_local_echo(), 0);  // a new character starts with the previous one's settings
    EXPECT_EQ(manager.get_input_height(), 120);
    // The default keeps its own value, which shows that Alice's changes went into a configuration
    // of her own.
    EXPECT_EQ(manager.default_config().local_echo, 1);
    ASSERT_TRUE(std::filesystem::exists(char_file("Alice")));
    EXPECT_TRUE(well_formed(char_file("Alice")));
    character_config alice;
    // Reads the file into a separate structure, so the values checked next come from disk and not
    // from the manager's memory.
    ASSERT_TRUE(fixme_temporary_extract_function("Alice", alice));
    EXPECT_EQ(alice.local_echo, 0);
    EXPECT_EQ(alice.input_height, 120);
    EXPECT_FALSE(std::filesystem::exists(char_file("Bob")));
    EXPECT_NE(log.text().find("ZConfig::get_or_load() - creating new config 'Bob' based on 'Alice'\n"), std::string::npos);

    // Makes Bob differ from Alice again. Without this both would have local echo off, and the
    // return to Alice below could not tell her own file from a copy of Bob's settings.
    manager.set_local_echo(true);
    manager.save_character_config_file();
    EXPECT_TRUE(well_formed(char_file("Bob")));
    EXPECT_EQ(system.curr_config, "Bob");
    EXPECT_TRUE(well_formed(directory + "/ormhold.cfg"));

    // Back to Alice: her own file, not a copy of Bob.
    manager.activate_session_config("Alice");
    EXPECT_EQ(manager.get_local_echo(), 0);
    EXPECT_NE(log.text().find("ZConfig::get_or_load() - load of config 'Alice' success.\n"), std::string::npos);
}

TEST_F(zconfig_manager, the_same_character_twice_keeps_the_loaded_configuration) {
    ZConfig manager(system);
    manager.activate_session_config("Bob");
    manager.set_automap_size(13);
    // Puts a different value on disk behind the manager's back: 13 in memory, 7 in the file.
    // Getting 13 after the second activation shows that the file was not read again and that
    // unsaved changes are kept.
    write_file(char_file("Bob"), "<single_config><name>Bob</name><automap_size>7</automap_size></single_config>");
    manager.activate_session_config("Bob");
    EXPECT_EQ(manager.get_automap_size(), 13);
    EXPECT_NE(log.text().find("ZConfig::get_or_load() - got already loaded config 'Bob'.\n"), std::string::npos);
}

TEST_F(zconfig_manager, names_that_are_not_file_safe_do_not_switch) {
    ZConfig manager(system);
    manager.activate_session_config("Alice");
    manager.set_sky_bar(false);
    // The refused names cover a parent directory, an empty name, a path separator, a name of 33
    // characters and control characters. "Bob" has to stay the last row, because the refused rows
    // expect "Alice" to be still active.
    struct row {
        std::string name;
        bool switches;
    } rows[] = {
        {"../x", false}, {"", false}, {"a/b", false}, {std::string(33, 'a'), false}, {"Bob\x1b[0m", false}, {"Bob", true},
    };
    for (const row& r : rows) {
        manager.activate_session_config(r.name.c_str());
        EXPECT_EQ(manager.get_name(), r.switches ? r.name : "Alice") << r.name;
        // The system configuration must not take over a refused name either, since the next start
        // picks its character from curr_config.
        EXPECT_EQ(system.curr_config, r.switches ? r.name : "Alice") << r.name;
        if (!r.switches) {
            EXPECT_NE(log.text().find("Warning in ZConfig::activate_session_config(), name '" + r.name +
                                      "' is not usable as a file name, configuration not switched.\n"),
                      std::string::npos)
                << r.name;
        }
    }
    // A null name is ignored and leaves the current character, by now Bob, in place.
    manager.activate_session_config(nullptr);
    EXPECT_EQ(manager.get_name(), "Bob");
    // Alice was written when Bob took over, and Bob has not been saved yet. A refused name that
    // had reached the file system would show up in this listing or in the one of the root below.
    EXPECT_EQ(listing(directory + "/char_configs"), "Alice.cfg\n");
    EXPECT_EQ(listing(root), "Ormhold\n");
}

TEST_F(zconfig_manager, settings_survive_a_restart) {
    {
        // This manager lives in its own block and is gone before the restart, so what the second
        // one knows must come from the saved files.
        ZConfig manager(system);
        manager.activate_session_config("Bob");
        manager.set_current_layout(1);
        manager.set_font_from({"Courier", 14});
        manager.save_character_config_file();
    }
    // A fresh system configuration is used in place of the fixture's, whose curr_config is already
    // set in memory.
    kest_client_system_config restarted;
    ASSERT_TRUE(restarted.load_system_config_file("ormhold.cfg"));
    ZConfig manager(restarted);
    recording_view view;
    // Attached before the set-up call, because the font and the compact setting are handed to the
    // window during that call.
    manager.attach_view(&view);
    manager.setup_default_config(restarted.curr_config.c_str());
    EXPECT_EQ(manager.get_name(), "Bob");
    EXPECT_EQ(manager.get_current_layout(), 1);
    EXPECT_EQ(view.text_font, (config_font{"Courier", 14}));
    // An exact match: at start-up, apart from the fonts, just the compact setting reaches the
    // window. The wider set of calls comes with activate_session_config(), as the login test below
    // shows.
    EXPECT_EQ(view.calls, "compact 0");

    // A hand-edited curr_config that is not a safe name starts with the defaults.
    restarted.curr_config = "../../etc/x";
    ZConfig other(restarted);
    other.setup_default_config(restarted.curr_config.c_str());
    EXPECT_EQ(&other.active_config(), &other.default_config());
    EXPECT_NE(log.text().find("Warning in ZConfig::setup_default_config(), name '../../etc/x' is not usable as a file "
                              "name, using default.\n"),
              std::string::npos);
}

TEST_F(zconfig_manager, login_applies_the_configuration_to_the_window) {
    // The values differ from those the setter table below shows as defaults, so they can be
    // recognised in the recorded calls. The file sets no background colour, which is why
    // "background 2,5" is expected: 2 is the default colour and 5 comes from theme_bg_setting.
    write_file(char_file("Bob"), "<single_config><name>Bob</name><font>Missing</font><font_size>15</font_size>"
                                 "<button_font>Sans</button_font><button_font_lsize>11</button_font_lsize>"
                                 "<current_theme>70</current_theme><theme_bg_setting>5</theme_bg_setting>"
                                 "<automap_size>13</automap_size></single_config>");
    ZConfig manager(system);
    recording_view view;
    manager.attach_view(&view);
    manager.activate_session_config("Bob");
    // Searches for single calls instead of comparing the whole text, so this test does not depend
    // on their order or on further settings being applied at login.
    for (const std::string& call : {radio(zconfig_radio_group::button_colour, 70), std::string("button_theme 70"),
                                    std::string("background 2,5"), check(zconfig_check_item::sky_bar, true),
                                    check(zconfig_check_item::enable_sounds, true), std::string("automap_size 13"),
                                    std::string("place_automap_group"), std::string("layout_dirty")})
        EXPECT_NE(view.calls.find(call), std::string::npos) << call << " in " << view.calls;
    EXPECT_EQ(view.calls.find("status_bar"), std::string::npos);  // not logged in yet
    // The face that does not exist is replaced by the one in use; sizes come from the file.
    EXPECT_EQ(manager.get_font(), "Fixed");
    // The size survives although the face was refused, because the view accepts the two
    // separately.
    EXPECT_EQ(manager.get_font_size(), 15);
    EXPECT_EQ(manager.get_button_font(), "Sans");
    EXPECT_EQ(manager.get_button_font_size(), 11);
}

// Runs one setter per row against a fresh manager and checks both the stored value and the full
// list of window calls. Since the rows share no manager or view, they can be reordered or extended
// freely.
TEST_F(zconfig_manager, setters_store_and_show_their_change) {
    using set_fn = std::function<void(ZConfig&)>;
    const std::string dirty = "layout_dirty";
    struct row {
        const char* what;
        // Some settings reach the window just while logged in. Push-through shows the difference:
        // logged out only the check item changes, logged in editor_pushthrough follows.
        bool logged_in;
        set_fn change;
        // Reads the setting back through its getter. Switches and numbers share the int32_t
        // column, with 0 and 1 standing for off and on.
        std::function<int32_t(const ZConfig&)> value;
        // An unknown theme number is stored as given while the radio group falls back to a known
        // choice: button colour 33 is kept and passed on, but the group shows 2. Scrollback lines
        // are treated differently: 10 is out of range, so the old value of 500000 stays and the
        // window hears nothing.
        int32_t expected;
        // The complete expected text, order included: the check or radio item comes first and
        // layout_dirty last. An empty text demands silence, as when a value is set to what it
        // already was, or for settings such as the automap size that are stored without telling
        // the window.
        std::string calls;
    } rows[] = {
        {"status bar, logged in", true, [](ZConfig& z) { z.set_status_bar(false); },
         [](const ZConfig& z) { return z.get_status_bar(); }, 0,
         check(zconfig_check_item::status_bar, false) + "; status_bar 0; " + dirty},
        {"status bar, logged out", false, [](ZConfig& z) { z.set_status_bar(false); },
         [](const ZConfig& z) { return z.get_status_bar(); }, 0, check(zconfig_check_item::status_bar, false) + "; " + dirty},
        {"status bar unchanged", true, [](ZConfig& z) { z.set_status_bar(true); },
         [](const ZConfig& z) { return z.get_status_bar(); }, 1, ""},
        {"push-through, logged out", false, [](ZConfig& z) { z.set_cmd_pushthrough(true); },
         [](const ZConfig& z) { return z.get_cmd_pushthrough(); }, 1, check(zconfig_check_item::cmd_pushthrough, true)},
        {"push-through, logged in", true, [](ZConfig& z) { z.set_cmd_pushthrough(true); },
         [](const ZConfig& z) { return z.get_cmd_pushthrough(); }, 1,
         check(zconfig_check_item::cmd_pushthrough, true) + "; editor_pushthrough 1"},
        {"keypad walking", false, [](ZConfig& z) { z.set_keypad_walking(false); },
         [](const ZConfig& z) { return z.get_keypad_walking(); }, 0,
         check(zconfig_check_item::keypad_walking, false) + "; editor_keypad 0"},
        {"enemy bar, logged in", true, [](ZConfig& z) { z.set_enemy_hpbar_enable(false); },
         [](const ZConfig& z) { return z.get_enemy_hpbar_enable(); }, 0,
         check(zconfig_check_item::enemy_hpbar_enable, false) + "; vital_bars 110; vital_display 1; " + dirty},
        {"group display off", false, [](ZConfig& z) { z.set_group_status_display(0); },
         [](const ZConfig& z) { return z.get_group_status_display(); }, 0,
         radio(zconfig_radio_group::group_display, 0) + "; hide_group; " + dirty},
        {"layout", false, [](ZConfig& z) { z.set_current_layout(0); },
         [](const ZConfig& z) { return z.get_current_layout(); }, 0,
         radio(zconfig_radio_group::layout, 0) + "; place_automap_group; background 2,3; " + dirty},
        {"unknown button colour", false, [](ZConfig& z) { z.set_current_theme(33); },
         [](const ZConfig& z) { return z.get_current_theme(); }, 33,
         radio(zconfig_radio_group::button_colour, 2) + "; button_theme 33"},
        {"background colour", false, [](ZConfig& z) { z.set_current_background_theme(90); },
         [](const ZConfig& z) { return z.get_current_background_theme(); }, 90,
         radio(zconfig_radio_group::background_colour, 90) + "; background 90,3"},
        {"unknown background style", false, [](ZConfig& z) { z.set_theme_bg_setting(7); },
         [](const ZConfig& z) { return z.get_theme_bg_setting(); }, 7,
         radio(zconfig_radio_group::background_style, 0) + "; background 2,7"},
        {"palette", false, [](ZConfig& z) { z.set_font_colors_setting(2); },
         [](const ZConfig& z) { return z.get_font_colors_setting(); }, 2,
         radio(zconfig_radio_group::font_colours, 2) + "; palette 2"},
        {"channel window", false, [](ZConfig& z) { z.set_channel_window_enable(true); },
         [](const ZConfig& z) { return z.get_channel_window_enable(); }, 1,
         check(zconfig_check_item::channel_window_enable, true) + "; channel_window 1; " + dirty},
        {"channel dupe", false, [](ZConfig& z) { z.set_channel_window_dupe(false); },
         [](const ZConfig& z) { return z.get_channel_window_dupe(); }, 0, ""},
        {"input height", false, [](ZConfig& z) { z.set_input_height(100); },
         [](const ZConfig& z) { return z.get_input_height(); }, 100, dirty},
        {"automap off", false, [](ZConfig& z) { z.set_automap_display(false); },
         [](const ZConfig& z) { return z.get_automap_display(); }, 0,
         check(zconfig_check_item::automap_display, false) + "; place_automap_group; " + dirty},
        {"automap undocked", false, [](ZConfig& z) { z.set_automap_docked(false); },
         [](const ZConfig& z) { return z.get_automap_docked(); }, 0,
         check(zconfig_check_item::automap_docked, false) + "; place_automap_group; " + dirty},
        {"automap unchanged", false, [](ZConfig& z) { z.set_automap_display(true); },
         [](const ZConfig& z) { return z.get_automap_display(); }, 1, ""},
        {"automap size", false, [](ZConfig& z) { z.set_automap_size(7); },
         [](const ZConfig& z) { return z.get_automap_size(); }, 7, ""},
        {"scrollback lines", false, [](ZConfig& z) { z.set_scrollback_lines(20000); },
         [](const ZConfig& z) { return z.get_scrollback_lines(); }, 20000, "scrollback 20000"},
        {"scrollback lines out of range", false, [](ZConfig& z) { z.set_scrollback_lines(10); },
         [](const ZConfig& z) { return z.get_scrollback_lines(); }, 500000, ""},
        {"timestamps", false, [](ZConfig& z) { z.set_timestamps(true); },
         [](const ZConfig& z) { return z.get_timestamps(); }, 1,
         check(zconfig_check_item::timestamps, true) + "; timestamps 1"},
        {"split view off", false, [](ZConfig& z) { z.set_split_scrollback(false); },
         [](const ZConfig& z) { return z.get_split_scrollback(); }, 0,
         check(zconfig_check_item::split_scrollback, false) + "; split 0"},
        {"tooltips", false, [](ZConfig& z) { z.set_button_tooltips(false); },
         [](const ZConfig& z) { return z.get_button_tooltips(); }, 0,
         check(zconfig_check_item::button_tooltips, false) + "; tooltips 0"},
        {"compact", false, [](ZConfig& z) { z.set_compact_mode(true); },
         [](const ZConfig& z) { return z.get_compact_mode(); }, 1,
         check(zconfig_check_item::compact_mode, true) + "; compact 1; " + dirty},
    };
    for (const row& r : rows) {
        ZConfig manager(system);
        recording_view view;
        // Has to be set before the change runs, since the setters ask the view for the login
        // state.
        view.logged_in_ = r.logged_in;
        manager.attach_view(&view);
        r.change(manager);
        EXPECT_EQ(r.value(manager), r.expected) << r.what;
        EXPECT_EQ(view.calls, r.calls) << r.what;
    }

    // Without a window the value is still stored.
    ZConfig headless(system);
    headless.set_hint_button_enable(false);
    EXPECT_EQ(headless.get_hint_button_enable(), 0);
}

TEST_F(zconfig_manager, default_preferences_keep_name_fonts_and_popups) {
    ZConfig manager(system);
    manager.activate_session_config("Bob");
    manager.set_font_from({"Courier", 14});
    // The fields are the name, x and y, two character counts, then width and height, so the width
    // read back below is 300.
    manager.set_popup_geometry({"inventory", 1, 2, 80, 24, 300, 200});
    manager.set_local_echo(false);
    manager.set_current_theme(60);
    // Attached only now so that the earlier changes leave no calls behind, and what is found below
    // was caused by the reset.
    recording_view view;
    manager.attach_view(&view);
    manager.use_default_preferences();
    EXPECT_EQ(manager.get_local_echo(), 1);
    EXPECT_EQ(manager.get_current_theme(), 1);
    EXPECT_EQ(manager.get_name(), "Bob");
    EXPECT_EQ(manager.get_font(), "Courier");
    EXPECT_EQ(manager.get_popup_geometry("inventory").width, 300);
    // Shows that the reset is also applied to the window and not just stored.
    EXPECT_NE(view.calls.find("button_theme 1"), std::string::npos);
    EXPECT_NE(view.calls.find(check(zconfig_check_item::local_echo, true)), std::string::npos);
}

TEST_F(zconfig_manager, popup_geometry) {
    ZConfig manager(system);
    manager.activate_session_config("Bob");
    // A window that was never stored gets position 48, 48 and zero for the sizes, under the name
    // asked for.
    EXPECT_EQ(manager.get_popup_geometry("map"), (popup_geometry{"map", 48, 48, 0, 0, 0, 0}));
    manager.set_popup_geometry({"map", 10, 20, 40, 12, 300, 200});
    manager.set_popup_geometry({"who", 5, 5, 0, 0, 0, 0});
    // A second entry for "map" replaces the first, so three calls leave two windows in the list.
    manager.set_popup_geometry({"map", 11, 21, 40, 12, 310, 210});
    EXPECT_EQ(manager.get_popup_geometry("map"), (popup_geometry{"map", 11, 21, 40, 12, 310, 210}));
    EXPECT_EQ(manager.active_config().popup_windows.size(), 2u);
    // Names are cut to 99 characters when stored: the 120-letter name is found again under its
    // first 99 letters. An x of 1 proves the hit, as an unknown name would give 48.
    manager.set_popup_geometry({std::string(120, 'w'), 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(manager.get_popup_geometry(std::string(99, 'w').c_str()).x, 1);

    // Saved and read back without the character counts, which are not kept on disk.
    manager.save_character_config_file();
    character_config read;
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", read));
    // The three are "map", "who" and the shortened long name.
    ASSERT_EQ(read.popup_windows.size(), 3u);
    bool found = false;
    // Looks for the entry by name, so the order in the file does not matter. The counts 40 and 12
    // come back as 0, while position and pixel size are kept.
    for (const popup_geometry& p : read.popup_windows)
        if (p.name == "map") found = (p == popup_geometry{"map", 11, 21, 0, 0, 310, 210});
    EXPECT_TRUE(found);
}

TEST_F(zconfig_manager, sound_and_music_switches) {
    ZConfig manager(system);
    recording_view view;
    recording_audio audio;
    manager.attach_view(&view);
    manager.attach_audio(&audio);

    // Both switches start out on. Turning off effects suspends just those, because music still
    // needs the output.
    manager.SetSystemAudio(false);  // music still on: output keeps running
    EXPECT_TRUE(audio.running);
    EXPECT_TRUE(audio.effects_suspended);
    EXPECT_EQ(manager.get_system_audio_enable(), 0);
    EXPECT_EQ(view.calls, check(zconfig_check_item::enable_sounds, false));

    manager.SetSystemMusic(false);  // both off: output stops
    EXPECT_FALSE(audio.running);
    EXPECT_EQ(audio.stops, 1);
    EXPECT_TRUE(audio.music_suspended);

    // Loaded from disk without an explicit save in this test, so the switches write the system
    // configuration themselves.
    kest_client_system_config saved;
    ASSERT_TRUE(saved.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(saved.system_audio_enable, 0);
    EXPECT_EQ(saved.system_music_enable, 0);

    // Output is stopped at this point, so turning effects on needs a start, which now fails. The
    // setting stays 0, and the single recorded call clears the check item again.
    audio.can_start = false;
    view.calls.clear();
    manager.SetSystemAudio(true);
    EXPECT_EQ(manager.get_system_audio_enable(), 0);
    EXPECT_EQ(view.calls, check(zconfig_check_item::enable_sounds, false));
    EXPECT_NE(log.text().find("ZConfig::SetSystemAudio() - unable to start audio.  Disabling.\n"), std::string::npos);

    // Once a start succeeds, switching on music alone is enough to bring the output back and lift
    // the music suspension.
    audio.can_start = true;
    manager.SetSystemMusic(true);
    EXPECT_TRUE(audio.running);
    EXPECT_FALSE(audio.music_suspended);
    EXPECT_EQ(manager.get_system_music_enable(), 1);

    // Emptied first, so that the empty text afterwards can only mean that repeating the current
    // value made no window call.
    view.calls.clear();
    manager.SetSystemMusic(true);  // unchanged
    EXPECT_EQ(view.calls, "");
}
