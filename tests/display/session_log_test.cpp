// The session log fed by a real ANSI display model: the file's exact content
// with a test clock, the colour classes of the HTML log, the scrollback it
// can start with, and the write errors that stop it once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "display/ansi_display_model.h"
#include "display/session_log.h"
#include "support/text_helpers.h"
#include "ansi_test_view.h"

namespace {

// The log holds a reference to this clock, so a test moves time by changing `now` between two
// calls and can expect exact stamps.
class test_clock : public kest_wall_clock {
public:
    int64_t now_s() const override { return now; }
    int64_t now = 12 * 3600;  // 12:00:00 UTC, 1 January 1970
};

class session_log_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Stamps are expected as UTC times of day, so the zone is fixed whatever the machine uses;
        // tzset makes the C library take up the new TZ.
        setenv("TZ", "UTC", 1);
        tzset();
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/session_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        model.set_text_observer(&log);
    }
    void TearDown() override {
        // Stopped first, since a test that failed early may leave the log running on a file in
        // this directory.
        log.stop();
        std::filesystem::remove_all(dir);
    }
    void show(const std::string& ansi) { model.xdisplay_ansi_text(ansi.data(), static_cast<int32_t>(ansi.size())); }
    std::string start(const std::string& name, kest_session_log::format how) {
        std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(log.start(path, how, &error)) << error;
        return path;
    }

    std::filesystem::path dir;
    // Declaration order matters: the log is built from the clock and the model from the view.
    // Destruction runs in reverse, so the model goes before the log that observes it.
    test_clock clock;
    kest_session_log log{clock};
    ansi_test_view view;
    kest_ansi_display_model model{view};
};

TEST_F(session_log_test, plain_lines_carry_the_time_their_first_byte_arrived) {
    show("before the log\n");
    std::string path = start("game.txt", kest_session_log::format::plain);
    log.set_timestamps(true);
    show("You see a \x1b[1m\x1b[31mdragon\x1b[0m.\nIt ");
    // 43200 + 61 seconds is 12:01:01. "It " came at 12:00:00 and fixes that line's stamp; the
    // empty line's first byte is its own line feed, so it gets the later time.
    clock.now += 61;  // the rest of the line comes a minute later: the line keeps its first second
    show("breathes fire.\r\n\n");
    clock.now += 3600;
    show("A prompt> ");
    // The prompt has no line feed yet; stopping ends its line in the file.
    log.stop();
    show("after the log\n");
    EXPECT_EQ(read_whole_file(path),
              "[12:00:00] You see a dragon.\n"
              "[12:00:00] It breathes fire.\n"
              "[12:01:01] \n"
              "[13:01:01] A prompt> \n");
}

TEST_F(session_log_test, html_lines_use_the_saved_log_classes_and_escape_markup) {
    std::string path = start("game.HTML", kest_session_log::format_for_path("game.HTML"));
    show("\x1b[32mgreen <tag>\x1b[0m & \x1b[1m\x1b[33mgold\x1b[0m\n");
    log.stop();
    std::string html = read_whole_file(path);
    ASSERT_EQ(html.rfind("<!DOCTYPE HTML", 0), 0u);
    // 16 is the length of the searched text, its line feed included, so the body starts right
    // after it.
    std::string body = html.substr(html.find("<body><pre><tt>\n") + 16);
    EXPECT_EQ(body,
              "<span class=\"green\">green &lt;tag&gt;</span><span class=\"white\"> &amp; </span>"
              "<span class=\"byellow\">gold</span>\n"
              "\n</tt></pre></body>\n</html>\n");
    EXPECT_EQ(html.find("style=\""), std::string::npos);
}

TEST_F(session_log_test, starts_with_the_scrollback_and_takes_unshown_lines) {
    show("old line\nhalf ");
    std::string path = start("game.txt", kest_session_log::format::plain);
    // Flushed before the render list is read, so that pending text is in it. The unfinished "half
    // " then goes on with "a line" in the same line of the file.
    model.flush_pending();
    log.add_scrollback(model.render_list());
    show("a line\n");
    log.add_unshown_line("a gagged line");
    show("new\n");
    log.stop();
    EXPECT_EQ(read_whole_file(path), "old line\nhalf a line\na gagged line\nnew\n");
}

TEST_F(session_log_test, keeps_appending_to_an_existing_file) {
    std::string path = start("game.txt", kest_session_log::format::plain);
    show("first\n");
    // Started again on the same path with no stop between; the first line must survive, so opening
    // appends and does not truncate.
    start("game.txt", kest_session_log::format::plain);
    show("second\n");
    log.stop();
    EXPECT_EQ(read_whole_file(path), "first\nsecond\n");
}

TEST_F(session_log_test, format_follows_the_file_name) {
    // Letter case is ignored and only the last extension counts; a bare "html" has none and stays
    // plain.
    struct {
        const char* path;
        kest_session_log::format expected;
    } cases[] = {
        {"log.html", kest_session_log::format::html}, {"LOG.HTM", kest_session_log::format::html},
        {"log.txt", kest_session_log::format::plain}, {"html", kest_session_log::format::plain},
        {"log.html.txt", kest_session_log::format::plain},
    };
    for (const auto& c : cases) EXPECT_EQ(kest_session_log::format_for_path(c.path), c.expected) << c.path;
}

TEST_F(session_log_test, a_full_disk_stops_the_log_once_and_leaves_the_display_alone) {
    std::string error;
    // /dev/full opens normally but fails each write with ENOSPC, so the start succeeds and the
    // error surfaces at the tick.
    ASSERT_TRUE(log.start("/dev/full", kest_session_log::format::plain, &error)) << error;
    show("one\n");
    EXPECT_FALSE(log.tick(&error));
    EXPECT_EQ(error, "Session log stopped: cannot write /dev/full: No space left on device.");
    EXPECT_FALSE(log.active());
    show("two\n");
    error.clear();
    // The log is already inactive, so this tick succeeds and leaves the message empty: the failure
    // is reported once.
    EXPECT_TRUE(log.tick(&error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(view.all_text(), "one\ntwo\n");
}

TEST_F(session_log_test, a_removed_file_stops_the_log) {
    std::string path = start("game.txt", kest_session_log::format::plain);
    show("one\n");
    std::string error;
    EXPECT_TRUE(log.tick(&error));
    // On POSIX systems an unlinked file that is still open accepts writes, so no write error would
    // reveal the removal.
    std::filesystem::remove(path);
    show("two\n");
    EXPECT_FALSE(log.tick(&error));
    EXPECT_EQ(error, "Session log stopped: " + path + " was removed.");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(session_log_test, a_file_that_cannot_be_opened_is_reported) {
    std::string error;
    std::string path = (dir / "missing" / "game.txt").string();
    // Called directly because the start helper expects success. The parent directory is absent and
    // is not created.
    EXPECT_FALSE(log.start(path, kest_session_log::format::plain, &error));
    EXPECT_EQ(error, "Cannot open the session log " + path + ": No such file or directory.");
    EXPECT_FALSE(log.active());
}

}  // namespace
