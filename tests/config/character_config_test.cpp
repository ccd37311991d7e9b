/*
 * Checks how a character_config record is saved to char_configs/NAME.cfg under a scratch directory
 * and loaded back, and what happens with damaged, old or unsuitable input. Most loading tests pass
 * literal text through load_text, which stores it as a file and runs the real loader on it, then
 * compare fields, the return value and the captured log. The saving tests start from known_record,
 * whose expected bytes are in known_file, so a change to the record, to a default or to the
 * written layout has to be made in both. The last test also drives kest_replacement_file directly,
 * to show when the old file survives a write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/character_config.h"
#include "config/replacement_file.h"
#include "config_scratch.h"
#include "core/xml_reader.h"

namespace {

class character_config_file : public config_scratch {
protected:
    // Writes text as Bob's file and loads it into a fresh record.
    bool load_text(const std::string& text, character_config& record, const char* name = "Bob") {
        // The file is named after the asked name, but the name element inside comes from text, so
        // a test can make the two disagree, as with Dave's file holding only Carl.
        write_file("char_configs/" + std::string(name) + ".cfg", text);
        // False covers a file with no element for the asked name, and also a file that does not
        // exist.
        return fixme_temporary_extract_function(name, record);
    }
};

// Fields not set here keep the constructor's values and still appear in known_file, so a new
// default for any of them changes the expected text too.
character_config known_record() {
    // The second font name holds an ampersand and angle brackets, which must be escaped in the
    // file and come back as plain characters.
    character_config c({"Courier New", 12}, {"Sans & <Mono>", 9});
    c.set_name("Bob");
    c.current_layout = 0;
    c.automap_size = 13;
    c.input_height = 60;
    c.scrollback_lines = 20000;
    c.timestamps = 1;
    popup_geometry inventory;
    inventory.name = "inventory";
    inventory.x = 100;
    // The minus sign has to survive both the writing and the reading.
    inventory.y = -20;
    inventory.width = 300;
    inventory.height = 150;
    c.popup_windows.push_back(inventory);
    // Only the name is set, so this entry shows the defaults that are written out: 48 for x and y,
    // 0 for width and height.
    popup_geometry map;
    map.name = "map";
    c.popup_windows.push_back(map);
    return c;
}

// Compared byte for byte, so element order, indentation and the final newline all count. The
// button font's size is written as button_font_lsize; the plain button_font_size element is an
// older form that the loader treats differently. Speech settings are absent because they are left
// out while at their defaults.
const char* const known_file =
    "<single_config>\n"
    "  <name>Bob</name>\n"
    "  <font>Courier New</font>\n"
    "  <font_size>12</font_size>\n"
    "  <button_font>Sans &amp; &lt;Mono&gt;</button_font>\n"
    "  <button_font_lsize>9</button_font_lsize>\n"
    "  <keypad_walking>1</keypad_walking>\n"
    "  <url_hotlinking>1</url_hotlinking>\n"
    "  <compact_mode>0</compact_mode>\n"
    "  <local_echo>1</local_echo>\n"
    "  <cmd_separator>1</cmd_separator>\n"
    "  <cmd_pushthrough>0</cmd_pushthrough>\n"
    "  <hint_button_enable>1</hint_button_enable>\n"
    "  <direction_button_enable>0</direction_button_enable>\n"
    "  <fkey_button_display>1</fkey_button_display>\n"
    "  <button_tooltips>1</button_tooltips>\n"
    "  <status_bar>1</status_bar>\n"
    "  <sky_bar>1</sky_bar>\n"
    "  <exp_display>1</exp_display>\n"
    "  <hpbar_enable>1</hpbar_enable>\n"
    "  <enemy_hpbar_enable>1</enemy_hpbar_enable>\n"
    "  <group_status_display>1</group_status_display>\n"
    "  <group_status_inverted_bars>1</group_status_inverted_bars>\n"
    "  <popup_display>1</popup_display>\n"
    "  <locking_scrollback_enable>0</locking_scrollback_enable>\n"
    "  <mw_scrollbar_enable>1</mw_scrollbar_enable>\n"
    "  <current_layout>0</current_layout>\n"
    "  <current_theme>1</current_theme>\n"
    "  <current_background_theme>2</current_background_theme>\n"
    "  <font_colors_setting>0</font_colors_setting>\n"
    "  <theme_bg_setting>3</theme_bg_setting>\n"
    "  <automap_docked>1</automap_docked>\n"
    "  <automap_display>1</automap_display>\n"
    "  <automap_size>13</automap_size>\n"
    "  <input_height>60</input_height>\n"
    "  <channel_window_enable>0</channel_window_enable>\n"
    "  <channel_window_height>25</channel_window_height>\n"
    "  <channel_window_dupe>1</channel_window_dupe>\n"
    "  <colorflash_enable>1</colorflash_enable>\n"
    "  <auto_reconnect>1</auto_reconnect>\n"
    "  <scrollback_lines>20000</scrollback_lines>\n"
    "  <timestamps>1</timestamps>\n"
    "  <split_scrollback>1</split_scrollback>\n"
    "  <popup_window_list>\n"
    "    <single_popup_window>\n"
    "      <name>inventory</name>\n"
    "      <x>100</x>\n"
    "      <y>-20</y>\n"
    "      <width>300</width>\n"
    "      <height>150</height>\n"
    "    </single_popup_window>\n"
    "    <single_popup_window>\n"
    "      <name>map</name>\n"
    "      <x>48</x>\n"
    "      <y>48</y>\n"
    "      <width>0</width>\n"
    "      <height>0</height>\n"
    "    </single_popup_window>\n"
    "  </popup_window_list>\n"
    "</single_config>\n";

// The loader puts each popup entry in front of the earlier ones, so inventory, map is read back as
// map, inventory. Sorting by name restores the order known_record uses, which is already
// alphabetical, so only the loaded side needs it. Names must differ within a record, because
// std::sort does not keep the order of equal ones.
void sort_popups(character_config& c) {
    std::sort(c.popup_windows.begin(), c.popup_windows.end(),
              [](const popup_geometry& a, const popup_geometry& b) { return a.name < b.name; });
}

}  // namespace

// The accepted rows use ASCII letters, digits, underscore and hyphen, up to 32 characters: 26
// letters and 6 digits pass, one more digit fails. Empty and null names are refused, not just odd
// characters. The non-ASCII name is split into two literals because the letter b is a hex digit
// and would otherwise be taken into the escape before it.
TEST(character_config, names_usable_as_file_names) {
    struct row {
        const char* name;
        bool usable;
    } rows[] = {
        {"Bob", true},
        {"x_Y-9", true},
        {"abcdefghijklmnopqrstuvwxyz012345", true},  // 32
        {"abcdefghijklmnopqrstuvwxyz0123456", false},  // 33
        {"", false},
        {nullptr, false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"..", false},
        {"Bob ", false},
        {"B\xc3\xb6" "b", false},
        {"Bob\n", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(character_name_is_file_safe(r.name), r.usable) << (r.name ? r.name : "(null)");
}

TEST_F(character_config_file, writes_the_fixed_layout_and_reads_it_back) {
    character_config written = known_record();
    // Fatal on failure, since everything below reads the file this call makes. The char_configs
    // directory is created by the save itself.
    ASSERT_TRUE(written.save_config_xml());
    std::string path = directory + "/char_configs/Bob.cfg";
    EXPECT_EQ(read_whole_file(path), known_file);
    EXPECT_TRUE(well_formed(path));
    EXPECT_EQ(listing(directory + "/char_configs"), "Bob.cfg\n");  // no temporary file left behind

    // Starts from the defaults, which differ from the written record in layout, automap size,
    // input height and scrollback, so equality shows that those values came from the file.
    character_config read;
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", read));
    sort_popups(read);
    EXPECT_EQ(read, written);
    EXPECT_NE(log.text().find("Checking config directory: " + directory + "/char_configs"), std::string::npos);
}

// Speech settings at their defaults leave the file as it was (above); changed ones are kept.
TEST_F(character_config_file, keeps_changed_speech_settings) {
    character_config written = known_record();
    written.speech_game_text = 0;
    written.speech_quiet_channels = "gossip,trade";
    ASSERT_TRUE(written.save_config_xml());
    std::string text = read_whole_file(directory + "/char_configs/Bob.cfg");
    // The searched text runs on into the popup list's opening tag, so it fixes the place and order
    // of the two speech elements as well as their values.
    EXPECT_NE(text.find("  <speech_game_text>0</speech_game_text>\n"
                        "  <speech_quiet_channels>gossip,trade</speech_quiet_channels>\n"
                        "  <popup_window_list>"),
              std::string::npos)
        << text;
    character_config read;
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", read));
    sort_popups(read);
    EXPECT_EQ(read, written);
}

// The two operations keep different things: copyfrom takes everything except the name, while
// load_defaults resets settings but leaves name, fonts and popup entries alone.
TEST_F(character_config_file, defaults_copy_and_reset) {
    character_config base = known_record();
    // Set away from zero so that the comparison after copyfrom would notice a popup entry copied
    // without this field.
    base.popup_windows[0].columns = 80;
    character_config copy({"Other", 20}, {"Other", 20});
    copy.set_name("Alice");
    copy.copyfrom(base);
    EXPECT_EQ(copy.name, "Alice");
    copy.set_name("Bob");
    EXPECT_EQ(copy, base);  // everything else, popup entries included

    copy.compact_mode = 1;
    copy.current_theme = 70;
    copy.load_defaults();
    EXPECT_EQ(copy.compact_mode, 0);
    EXPECT_EQ(copy.current_theme, 1);
    // The copy had taken layout 0 from the base record, so 2 can only come from the reset.
    EXPECT_EQ(copy.current_layout, 2);
    EXPECT_EQ(copy.font, "Courier New");  // fonts, name and popups are kept
    EXPECT_EQ(copy.font_size, 12);
    EXPECT_EQ(copy.popup_windows.size(), 2u);
    EXPECT_TRUE(copy.has_name("Bob"));
    EXPECT_FALSE(copy.has_name("bob"));
    // A null name is stored as an empty one, and has_name treats null and empty alike. Comparison
    // is otherwise case-sensitive, as the two checks above show.
    copy.set_name(nullptr);
    EXPECT_TRUE(copy.has_name(nullptr));
    EXPECT_TRUE(copy.has_name(""));
}

// A value out of range is replaced, not clamped to the nearest limit: scrollback_lines 999 gives
// 500000, not 1000. The replacement need not be a fresh record's value either: font_size 200 gives
// 10 although a new record starts at 9. The limits themselves are kept, such as 150 for font_size
// and 400 for automap_size. Some fields take unusual numbers as they are, such as current_theme
// -77 and button_font_lsize 999.
TEST_F(character_config_file, out_of_range_values_are_repaired) {
    // The element need not match the field. Older element names are mapped to current fields:
    // button_font_size 8 becomes 10, while the largest int32_t stays as it is. If both button size
    // elements occur, the later one wins, so 7 then 8 gives 10, and 8 then 7 gives 7. Any nonzero
    // use_new_layout counts as 1, and the three old colour switches select font_colors_setting 1,
    // 2 or 3.
    struct row {
        const char* element;
        // A pointer to member, so one loop can check a different field in each row.
        int32_t character_config::*field;
        int32_t expected;
    } rows[] = {
        {"<font_size>200</font_size>", &character_config::font_size, 10},
        {"<font_size>1</font_size>", &character_config::font_size, 10},
        {"<font_size>150</font_size>", &character_config::font_size, 150},
        {"<input_height>20</input_height>", &character_config::input_height, 48},
        {"<input_height>800</input_height>", &character_config::input_height, 800},
        {"<channel_window_height>90</channel_window_height>", &character_config::channel_window_height, 25},
        {"<channel_window_height>10</channel_window_height>", &character_config::channel_window_height, 10},
        {"<group_status_display>3</group_status_display>", &character_config::group_status_display, 0},
        {"<group_status_display>-1</group_status_display>", &character_config::group_status_display, 0},
        {"<current_layout>7</current_layout>", &character_config::current_layout, 2},
        {"<current_layout>-1</current_layout>", &character_config::current_layout, 0},
        {"<font_colors_setting>4</font_colors_setting>", &character_config::font_colors_setting, 0},
        {"<theme_bg_setting>-2</theme_bg_setting>", &character_config::theme_bg_setting, 3},
        {"<theme_bg_setting>9</theme_bg_setting>", &character_config::theme_bg_setting, 9},
        {"<automap_size>0</automap_size>", &character_config::automap_size, 9},
        {"<automap_size>401</automap_size>", &character_config::automap_size, 9},
        {"<automap_size>400</automap_size>", &character_config::automap_size, 400},
        {"<keypad_walking>3</keypad_walking>", &character_config::keypad_walking, 1},
        {"<colorflash_enable>2</colorflash_enable>", &character_config::colorflash_enable, 0},
        {"<auto_reconnect>0</auto_reconnect>", &character_config::auto_reconnect, 0},
        {"<auto_reconnect>3</auto_reconnect>", &character_config::auto_reconnect, 1},
        // A file from before the reconnect setting reconnects.
        {"<colorflash_enable>0</colorflash_enable>", &character_config::auto_reconnect, 1},
        {"<automap_docked>-1</automap_docked>", &character_config::automap_docked, 1},
        {"<scrollback_lines>999</scrollback_lines>", &character_config::scrollback_lines, 500000},
        {"<scrollback_lines>1000</scrollback_lines>", &character_config::scrollback_lines, 1000},
        {"<scrollback_lines>100000001</scrollback_lines>", &character_config::scrollback_lines, 500000},
        {"<current_theme>-77</current_theme>", &character_config::current_theme, -77},
        {"<button_font_lsize>999</button_font_lsize>", &character_config::button_font_size, 999},
        // Older files.
        {"<button_font_size>8</button_font_size>", &character_config::button_font_size, 10},
        {"<button_font_lsize>7</button_font_lsize><button_font_size>8</button_font_size>",
         &character_config::button_font_size, 10},
        {"<button_font_size>8</button_font_size><button_font_lsize>7</button_font_lsize>",
         &character_config::button_font_size, 7},
        {"<button_font_size>2147483647</button_font_size>", &character_config::button_font_size, 2147483647},
        {"<use_new_layout>5</use_new_layout>", &character_config::current_layout, 1},
        {"<use_new_layout>0</use_new_layout>", &character_config::current_layout, 0},
        {"<bright_color_display>1</bright_color_display>", &character_config::font_colors_setting, 1},
        {"<ZMUD_COLOR_DISPLAY>1</ZMUD_COLOR_DISPLAY>", &character_config::font_colors_setting, 2},
        {"<gmud_color_display>1</gmud_color_display>", &character_config::font_colors_setting, 3},
        {"<gmud_color_display>0</gmud_color_display>", &character_config::font_colors_setting, 0},
    };
    for (const row& r : rows) {
        // A new record for each row, so a field the loader leaves alone shows its default and not
        // the previous row's value.
        character_config c;
        ASSERT_TRUE(load_text(std::string("<single_config><name>Bob</name>") + r.element + "</single_config>", c))
            << r.element;
        EXPECT_EQ(c.*r.field, r.expected) << r.element;
    }
}

TEST_F(character_config_file, popup_list_entries) {
    character_config c;
    // Longer than the 99 characters of a popup name that are kept.
    std::string long_name(150, 'p');
    ASSERT_TRUE(load_text("<single_config><name>Bob</name><popup_window_list>"
                          "<single_popup_window><name>first</name><x>5</x><y>6</y><width>7</width><height>8</height>"
                          "<colour>red</colour></single_popup_window>"
                          "<junk><single_popup_window><name>ignored</name></single_popup_window></junk>"
                          "<single_popup_window><name>" + long_name + "</name></single_popup_window>"
                          "</popup_window_list><font_size>14</font_size></single_config>",
                          c));
    // Three popup elements are in the text but only two count: the one inside junk is skipped
    // together with its unknown parent. The unknown colour element does not spoil the entry that
    // holds it.
    ASSERT_EQ(c.popup_windows.size(), 2u);
    EXPECT_EQ(c.popup_windows[0].name, long_name.substr(0, 99));  // the later entry is in front
    // This entry has only a name, so its position and size stay at the defaults and take nothing
    // from the entry read before it.
    EXPECT_EQ(c.popup_windows[0].x, 48);
    EXPECT_EQ(c.popup_windows[0].width, 0);
    // The two zeros are the members between y and width, which no element in this entry sets.
    EXPECT_EQ(c.popup_windows[1], (popup_geometry{"first", 5, 6, 0, 0, 7, 8}));
    EXPECT_EQ(c.font_size, 14);  // reading went on after the list
}

TEST_F(character_config_file, the_first_element_with_the_asked_name_is_taken) {
    character_config c;
    ASSERT_TRUE(load_text("<other><font_size>30</font_size></other>"
                          "<single_config><font_size>11</font_size></single_config>"
                          "<single_config><name>Bobby</name><font_size>12</font_size><input_height>99</input_height>"
                          "<popup_window_list><single_popup_window><name>p</name></single_popup_window>"
                          "</popup_window_list></single_config>"
                          "<single_config><name>Bob</name><font_size>13</font_size></single_config>"
                          "<single_config><name>Bob</name><font_size>14</font_size></single_config>",
                          c));
    // Of the five candidates, 30 is in the wrong element, 11 has no name, 12 belongs to Bobby, and
    // 14 comes after a match was already found.
    EXPECT_EQ(c.font_size, 13);
    // Bobby's element had 99 here and a popup entry. Values read before an element is rejected
    // must not leak into the record.
    EXPECT_EQ(c.input_height, 48);  // nothing of the rejected elements
    EXPECT_TRUE(c.popup_windows.empty());
    std::string logged = log.text();
    EXPECT_NE(logged.find("Error in FIXME::fixme_temporary_extract_function(), missing name for loaded config.  "
                          "Ignoring.\n"),
              std::string::npos);
    EXPECT_NE(logged.find("Error in FIXME::fixme_temporary_extract_function(), got bad name 'Bobby' for loaded "
                          "config 'Bob'.\n"),
              std::string::npos);
    // The quotes are empty because the accepted element gives no font name.
    EXPECT_NE(logged.find("FIXME::fixme_temporary_extract_function() - Font size 13, ''.\n"), std::string::npos);

    character_config other;
    EXPECT_FALSE(load_text("<single_config><name>Carl</name><font_size>20</font_size></single_config>", other, "Dave"));
    // Still the default, not Carl's 20: a failed load leaves this field as it was.
    EXPECT_EQ(other.font_size, 9);
    EXPECT_FALSE(fixme_temporary_extract_function("Nobody", other));
    // The log is fetched again because the earlier copy was taken before these two loads.
    EXPECT_NE(log.text().find("FIXME::FIXME_temporary_load_function() - no config file for '" + directory +
                              "/char_configs/Nobody.cfg'.\n"),
              std::string::npos);
}

// A file is accepted once a single_config element has given the asked name, even if the text then
// breaks off; values completed before the break are kept. If it breaks off before the name,
// font_size 14 is not enough and the load fails. A font size that is not a number leaves the
// default 9, unlike a number out of range, which is replaced by 10.
TEST_F(character_config_file, broken_and_hostile_files_load_what_they_can) {
    // Used for both the opening and the closing tag, so the element is properly closed and the
    // font size after it must still be read.
    std::string long_tag(1200, 'q');
    struct row {
        const char* what;
        std::string text;
        bool accepted;
        int32_t font_size;  // expected when accepted
    } rows[] = {
        {"truncated in a value", "<single_config><name>Bob</name><font_size>14</font_size><input_height>7", true, 14},
        {"truncated in a tag", "<single_config><name>Bob</name><font_size>14</font_size><inp", true, 14},
        {"truncated before the name", "<single_config><font_size>14</font", false, 0},
        {"garbage", "\x7f\x45LF\x01\x02\x03 not xml at all >>> &&&", false, 0},
        {"empty", "", false, 0},
        {"unknown tags",
         "<single_config><name>Bob</name><future><a><b>1</b></a><!-- x --></future><font_size>15</font_size>"
         "<also_new>2</also_new></single_config>",
         true, 15},
        {"non-number", "<single_config><name>Bob</name><font_size>big</font_size><input_height>30</input_height>"
                       "</single_config>",
         true, 9},
        {"long element name",
         "<single_config><name>Bob</name><" + long_tag + ">1</" + long_tag + "><font_size>16</font_size></single_config>",
         true, 16},
        {"control byte in a value", "<single_config><name>Bob</name><font>A\x01</font><font_size>17</font_size></single_config>",
         true, 17},
        {"stray brackets", "<single_config><name>Bob</name><<junk>>1</junk><font_size>18</font_size></single_config>", true, 18},
        {"closing tags only", "</a></b></single_config>", false, 0},
    };
    for (const row& r : rows) {
        character_config c;
        bool accepted = load_text(r.text, c);
        EXPECT_EQ(accepted, r.accepted) << r.what;
        // Rejected rows carry a filler 0 for the font size, and a row with the wrong outcome has
        // already been reported above.
        if (accepted && r.accepted) {
            EXPECT_EQ(c.font_size, r.font_size) << r.what;
        }
    }
}

// The name check applies in both directions: the load returns false with the font size still at
// its default, and the save returns false.
TEST_F(character_config_file, names_that_are_not_file_safe_never_touch_a_file) {
    write_file(root + "/x.cfg", "<single_config><name>../x</name><font_size>20</font_size></single_config>");
    character_config c;
    EXPECT_FALSE(fixme_temporary_extract_function("../x", c));
    EXPECT_EQ(c.font_size, 9);
    c.set_name("../../evil");
    EXPECT_FALSE(c.save_config_xml());
    EXPECT_FALSE(std::filesystem::exists(root + "/evil.cfg"));
    // The save is refused before it makes the directory, so not even an empty one is left.
    EXPECT_FALSE(std::filesystem::exists(directory + "/char_configs"));
}

TEST_F(character_config_file, a_failed_save_keeps_the_previous_file) {
    // "char_configs" is a plain file, so the directory cannot be made.
    write_file(directory + "/char_configs", "in the way");
    character_config c = known_record();
    EXPECT_FALSE(c.save_config_xml());
    EXPECT_NE(log.text().find("Unable to create directory for config file '" + directory + "/char_configs/Bob.cfg'."),
              std::string::npos);
    // The failed save must leave the obstructing file alone, not delete it to make room for the
    // directory.
    EXPECT_EQ(read_whole_file(directory + "/char_configs"), "in the way");

    // A writer that reports a failed write never replaces the file.
    std::string path = directory + "/kept.cfg";
    write_file(path, "old contents");
    {
        // Each writer has its own block so that its destructor has run before the file is read or
        // the next writer opens the same path.
        kest_replacement_file out(path.c_str());
        ASSERT_NE(out.file(), nullptr);
        fputs("half of the new", out.file());
        // Passing false tells commit that the writing failed: it returns false and the old
        // contents stay.
        EXPECT_FALSE(out.commit(false));
    }
    {
        // Going out of scope without a commit also counts as giving up.
        kest_replacement_file out(path.c_str());
        fputs("never committed", out.file());
    }
    // One check serves both blocks above, since neither may have changed the file.
    EXPECT_EQ(read_whole_file(path), "old contents");
    {
        kest_replacement_file out(path.c_str());
        fputs("new contents", out.file());
        // Only a commit with true puts the new contents in place.
        EXPECT_TRUE(out.commit(true));
    }
    EXPECT_EQ(read_whole_file(path), "new contents");
    // The full listing also shows that none of the three writers, committed or not, left a
    // temporary file behind.
    EXPECT_EQ(listing(directory), "char_configs\nkept.cfg\n");
}
