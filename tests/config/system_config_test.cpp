/*
 * Exercises the system configuration object against a real ormhold.cfg in a scratch directory.
 * Tests change it through its setters, which save the whole object when a value changes, then load
 * the file into a second object or compare its text. Others write files by hand to see what the
 * loader accepts, repairs or drops. Since the setters save by themselves, the presence or absence
 * of the file after a call shows whether a save took place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/system_config.h"
#include "config_scratch.h"

namespace {

class system_config_file : public config_scratch {
protected:
    // The tests use this absolute path, while the object is given the bare name "ormhold.cfg";
    // both reach the same file because the fixture made this directory the current one.
    std::string path() const { return directory + "/ormhold.cfg"; }
};

// Files written by hand start with this line because the loader refuses a file that has no
// declaration or whose declaration names no encoding.
const char* const header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

}  // namespace

TEST_F(system_config_file, writes_the_fixed_layout_and_reads_it_back) {
    kest_client_system_config written;
    EXPECT_FALSE(written.load_system_config_file("ormhold.cfg"));  // no file yet: defaults stay
    EXPECT_EQ(written.curr_config, "");
    EXPECT_EQ(written.system_audio_enable, 1);
    // Assigning fields writes nothing. The session name setter below saves the whole object, and
    // these three values reach the disk with it.
    written.uuid = "server-given<&>";
    written.uuid_create_time = 1700000000;
    written.system_music_enable = 0;
    written.set_session_name("Bob");  // changed: saved
    // The comparison is byte for byte, so it fixes the order of the elements, the indentation, the
    // escaping and the blank last line. It also shows that settings still at their defaults, such
    // as the screen reader switch, add no element.
    EXPECT_EQ(read_whole_file(path()), std::string(header) +
                                     "<system_config_list>\n"
                                     "  <uuid>server-given&lt;&amp;&gt;</uuid>\n"
                                     "  <uuid_create_time>1700000000</uuid_create_time>\n"
                                     "  <curr_config>Bob</curr_config>\n"
                                     "  <system_audio_enable>1</system_audio_enable>\n"
                                     "  <system_music_enable>0</system_music_enable>\n"
                                     "</system_config_list>\n"
                                     "\n");
    EXPECT_TRUE(well_formed(path()));
    EXPECT_EQ(listing(directory), "ormhold.cfg\n");  // no temporary file left behind

    kest_client_system_config read;
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(read.curr_config, "Bob");
    EXPECT_EQ(read.uuid, "server-given<&>");
    EXPECT_EQ(read.uuid_create_time, 1700000000);
    EXPECT_EQ(read.system_audio_enable, 1);
    EXPECT_EQ(read.system_music_enable, 0);
    // Loading records the file name, which is what lets a later setter on this object save to the
    // same place.
    EXPECT_EQ(read.file_name, "ormhold.cfg");

    // No current configuration: the element is left out.
    read.set_session_name("");
    std::string text = read_whole_file(path());
    EXPECT_EQ(text.find("curr_config"), std::string::npos);
    EXPECT_TRUE(well_formed(path()));
}

TEST_F(system_config_file, a_missing_identifier_is_created) {
    write_file(path(), std::string(header) + "<system_config_list>\n  <curr_config>Bob</curr_config>\n"
                                             "</system_config_list>\n");
    kest_client_system_config c;
    ASSERT_TRUE(c.load_system_config_file("ormhold.cfg"));
    // Four characters of prefix and twenty generated ones make 24.
    EXPECT_EQ(c.uuid.size(), 24u);
    EXPECT_EQ(c.uuid.substr(0, 4), "DFLT");
    // The search starts at position 4, behind the capital letters of the prefix. The permitted set
    // has the digits and the lower-case letters without h, j and s.
    EXPECT_EQ(c.uuid.find_first_not_of("0123456789abcdefgiklmnopqrtuvwxyz", 4), std::string::npos) << c.uuid;
    // An absent identifier is reported as an error, although the load itself succeeds.
    std::string logged = log.text();
    EXPECT_NE(logged.find("kest_client_configdir.ferr Error in kest_client_system_config::load_system_config_file() - "
                          "file '" + path() + "' had empty uuid?\n"),
              std::string::npos);
    EXPECT_NE(logged.find("create_default_uuid() - created default uuid '" + c.uuid + "'"), std::string::npos);

    // Asking for the identifier of a configuration that never had one makes one too.
    kest_client_system_config fresh;
    EXPECT_EQ(std::string(fresh.get_uuid()).substr(0, 4), "DFLT");
    // This compares addresses, not text: get_uuid() hands out a pointer into the uuid member, so a
    // caller must not hold on to it across a change of the identifier.
    EXPECT_EQ(fresh.get_uuid(), fresh.uuid.c_str());
}

TEST_F(system_config_file, identifier_from_the_server) {
    kest_client_system_config c;
    c.file_name = "ormhold.cfg";
    // Forty characters go in and the first 33 are kept. The setter also saves, which is why the
    // load below finds the shortened value without any other call.
    c.set_uuid(std::string(40, 'u').c_str());
    EXPECT_EQ(c.uuid, std::string(33, 'u'));
    // The setter stamps the time in seconds since 1970; the bound only shows that a current clock
    // value was stored, not zero.
    EXPECT_GT(c.uuid_create_time, 1600000000);
    kest_client_system_config read;
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(read.uuid, std::string(33, 'u'));

    // An empty identifier does not leave the old one in place: an error is logged, a new default
    // is generated, and that one is saved.
    c.set_uuid("");
    EXPECT_EQ(c.uuid.substr(0, 4), "DFLT");
    EXPECT_NE(log.text().find("Error in kest_client_system_config::set_uuid(), null/empty string."), std::string::npos);
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(read.uuid, c.uuid);
}

TEST_F(system_config_file, files_that_are_not_quite_right) {
    // A null warning means that the log is not checked for that row, not that it must be silent.
    // Where accepted is false, the expected curr_config is the untouched empty default.
    struct row {
        const char* what;
        std::string text;
        bool accepted;
        const char* curr_config;
        const char* warning;
    } rows[] = {
        {"no declaration", "<system_config_list><curr_config>Bob</curr_config></system_config_list>\n", false, "",
         "bad XML header for config file"},
        {"declaration without encoding", "<?xml version=\"1.0\"?>\n<system_config_list><curr_config>Bob</curr_config>"
                                         "</system_config_list>\n",
         false, "", "didn't get encoding."},
        {"empty file", "", false, "", "bad XML header"},
        {"unknown tags", std::string(header) + "<other><x>1</x></other><system_config_list><colour>red</colour>"
                                               "<curr_config>Bob</curr_config></system_config_list>\n",
         true, "Bob", "got unknown xml tag 'colour'"},
        {"unknown top-level tag", std::string(header) + "<other><x>1</x></other><system_config_list>"
                                                        "<curr_config>Bob</curr_config></system_config_list>\n",
         true, "Bob", "got unknown xml tag 'other' in file '"},
        {"truncated", std::string(header) + "<system_config_list><curr_config>Bob</curr_config><system_audio_ena",
         true, "Bob", "got EOF before trailing bracket."},
        {"non-number", std::string(header) + "<system_config_list><system_audio_enable>yes</system_audio_enable>"
                                             "<curr_config>Bob</curr_config></system_config_list>",
         true, "Bob", "got non-number'yes'."},
        {"long name", std::string(header) + "<system_config_list><curr_config>" + std::string(300, 'n') +
                          "</curr_config></system_config_list>",
         true, "", nullptr},
    };
    for (const row& r : rows) {
        write_file(path(), r.text);
        // Rows share wording, for instance "bad XML header" in the first and third, so the search
        // below starts at this offset and cannot be satisfied by an earlier row.
        size_t logged_before = log.text().size();
        kest_client_system_config c;
        c.uuid = "kept";
        EXPECT_EQ(c.load_system_config_file("ormhold.cfg"), r.accepted) << r.what;
        if (std::string(r.what) == "long name") {
            // The name of 300 characters is cut to 255 and the file is still accepted, so this row
            // ignores its curr_config column.
            EXPECT_EQ(c.curr_config, std::string(255, 'n'));
        } else {
            EXPECT_EQ(c.curr_config, r.curr_config) << r.what;
        }
        // No row stores a usable audio value. Even "yes" and the tag cut off in the middle must
        // leave the default of 1.
        EXPECT_EQ(c.system_audio_enable, 1) << r.what;
        if (r.warning) {
            EXPECT_NE(log.text().find(r.warning, logged_before), std::string::npos) << r.what;
        }
    }
}

TEST_F(system_config_file, unchanged_values_are_not_saved_again) {
    kest_client_system_config c;
    c.file_name = "ormhold.cfg";
    c.set_session_name("Bob");
    ASSERT_TRUE(std::filesystem::exists(path()));
    // With the file gone, any save would bring it back, so its absence further down proves that
    // none of the calls in between wrote.
    std::filesystem::remove(path());
    c.set_session_name("Bob");
    // Both switches start at 1, so setting them to 1 changes nothing.
    c.set_system_audio_enable(1);
    c.set_system_music_enable(1);
    // Null is refused with a logged error and the name stays Bob, whereas an empty string, as used
    // in the layout test, clears the name.
    c.set_session_name(nullptr);
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_EQ(c.curr_config, "Bob");
    EXPECT_NE(log.text().find("Error in kest_client_system_config::set_session_name(), null/empty string."),
              std::string::npos);
    // A real change writes the file again, complete with the values that did not change.
    c.set_system_audio_enable(0);
    kest_client_system_config read;
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(read.system_audio_enable, 0);
    EXPECT_EQ(read.system_music_enable, 1);
}

// The main window's place is kept per display size; each set saves (when it
// changed) and a later start reads every entry back. Entries without a size
// are dropped, and only the newest max_window_geometries are kept.
TEST_F(system_config_file, window_geometry_is_kept_per_display_size) {
    kest_client_system_config c;
    c.file_name = "ormhold.cfg";
    EXPECT_EQ(c.find_window_geometry(1280, 1024), nullptr);
    // The values run display width, display height, x, y, width and height, followed by one last
    // field; the first two form the key for look-ups.
    const kest_window_geometry small{1280, 1024, 40, 30, 900, 700, 0};
    const kest_window_geometry large{1920, 1080, 100, 50, 1400, 1000, 1};
    c.set_window_geometry(small);
    c.set_window_geometry(large);
    // The display size matches the first entry, so that entry is replaced and its x goes from 40
    // to 60.
    c.set_window_geometry({1280, 1024, 60, 30, 900, 700, 0});  // moved on the smaller display
    EXPECT_TRUE(well_formed(path()));
    EXPECT_EQ(listing(directory), "ormhold.cfg\n");

    kest_client_system_config read;
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    ASSERT_NE(read.find_window_geometry(1280, 1024), nullptr);
    EXPECT_EQ(read.find_window_geometry(1280, 1024)->x, 60);
    ASSERT_NE(read.find_window_geometry(1920, 1080), nullptr);
    EXPECT_EQ(*read.find_window_geometry(1920, 1080), large);
    EXPECT_EQ(read.find_window_geometry(1024, 768), nullptr);

    // Unchanged: not saved again.
    std::filesystem::remove(path());
    // The entry equals the one just loaded, so the setter has nothing to save and the removed file
    // stays away.
    read.set_window_geometry(large);
    EXPECT_FALSE(std::filesystem::exists(path()));

    write_file(path(), std::string(header) +
                           "<system_config_list><uuid>u</uuid><window_geometry_list>"
                           "<window_geometry><display_width>800</display_width><x>5</x></window_geometry>"
                           "<window_geometry><display_width>800</display_width><display_height>600</display_height>"
                           "<x>-20</x><y>7</y><width>700</width><height>500</height><colour>red</colour>"
                           "</window_geometry><other>1</other></window_geometry_list><curr_config>Bob</curr_config>"
                           "</system_config_list>\n");
    kest_client_system_config odd;
    ASSERT_TRUE(odd.load_system_config_file("ormhold.cfg"));
    // The first entry has no display height and is dropped. The second is kept in spite of its
    // unknown colour element.
    ASSERT_EQ(odd.window_geometries.size(), 1u);
    // A negative x is valid and kept as -20, and the last field, which the file does not give,
    // becomes 0.
    EXPECT_EQ(odd.window_geometries[0], (kest_window_geometry{800, 600, -20, 7, 700, 500, 0}));
    EXPECT_EQ(odd.curr_config, "Bob");

    // Twenty new sizes, 1000 to 1019 wide, join the one loaded from the file. Those 21 exceed the
    // limit, so entries are dropped from the oldest end: 800 by 600 goes and 1019 by 700 stays.
    for (int32_t i = 0; i < 20; ++i) odd.set_window_geometry({1000 + i, 700, 0, 0, 640, 480, 0});
    EXPECT_EQ(odd.window_geometries.size(), kest_client_system_config::max_window_geometries);
    EXPECT_EQ(odd.find_window_geometry(800, 600), nullptr) << "the oldest went first";
    EXPECT_NE(odd.find_window_geometry(1019, 700), nullptr);
}

// The screen reader switch is kept, and a file without it (an older client's)
// reads as off; while off it is not written, so such a file stays unchanged.
TEST_F(system_config_file, screen_reader_switch_is_kept) {
    kest_client_system_config c;
    c.file_name = "ormhold.cfg";
    // Audio is changed only to cause a save while the screen reader switch is still at its
    // default.
    c.set_system_audio_enable(0);
    ASSERT_TRUE(std::filesystem::exists(path()));
    {
        kest_client_system_config read;
        ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
        EXPECT_EQ(read.screen_reader_support, 0);
    }
    c.set_screen_reader_support(1);
    kest_client_system_config read;
    ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
    EXPECT_EQ(read.screen_reader_support, 1);
    // Saving the switch must carry along the audio value stored earlier.
    EXPECT_EQ(read.system_audio_enable, 0);
}

// The review view's size is kept when changed, left out of the file at its
// default, and a hand-edited value out of range is brought back into it.
TEST_F(system_config_file, review_view_lines_are_kept_within_range) {
    kest_client_system_config c;
    c.file_name = "ormhold.cfg";
    c.set_system_audio_enable(0);
    EXPECT_EQ(read_whole_file(path()).find("review_view_lines"), std::string::npos);
    // A plain assignment does not save. The audio setter on the next line does, because it turns 0
    // back into 1, and it writes this value too.
    c.review_view_lines = 4321;
    c.set_system_audio_enable(1);
    std::string text = read_whole_file(path());
    {
        kest_client_system_config read;
        ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
        EXPECT_EQ(read.review_view_lines, 4321);
    }
    struct range_case {
        const char* stored;
        int32_t read;
    };
    // The stored number is limited to 100 through 100000: 9999999 comes back as 100000, while -5
    // and 0 both come back as 100. Zero is therefore not read as a request for the default.
    for (const range_case& r : {range_case{"9999999", 100000}, range_case{"-5", 100}, range_case{"0", 100}}) {
        // Each case edits a fresh copy of the saved text, so 4321 is there to be found every time.
        std::string edited = text;
        // The inner search finds the element first and the outer one looks for the number from
        // there on, so the same digits earlier in the file, perhaps in an identifier or a time,
        // are left alone.
        edited.replace(edited.find("4321", edited.find("review_view_lines")), 4, r.stored);
        write_file(path(), edited);
        kest_client_system_config read;
        ASSERT_TRUE(read.load_system_config_file("ormhold.cfg"));
        EXPECT_EQ(read.review_view_lines, r.read) << r.stored;
    }
}
