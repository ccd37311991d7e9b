/*
 * Covers the path of a diagnostic message: notify filters by level and flags, formats area and
 * flag names, and writes to the shared debug logfile, which log_capture lets the tests read back.
 * Bulk allocator reports take a detour through the event scheduler. The logfile class is also
 * tested on its own files, and the debug commands are driven directly with their answers collected
 * as text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/debug_commands.h"
#include "core/debug_log.h"
#include "core/event_scheduler.h"
#include "core/notify.h"
#include "support/log_capture.h"

namespace {
// Text is appended, so a test that runs several commands clears it in between.
struct collected_notices : kest_notice_output {
    std::string text;
    void write_notice_text(const char* t) override { text += t; }
};
}  // namespace

TEST(notify, gating_by_level_and_flags) {
    // With no flags nothing is printed at level 3. Flag 0x004 needs level 1, while 0x104 is silent
    // at 2 and prints both its names at 3. 0x3ff sets ten flags and prints ten names in bit order.
    // Area 999 has no name and falls back to kest_unknown.
    struct row {
        const char* message;
        uint32_t flags;
        uint32_t area;
        int level;
        const char* printed;
    } rows[] = {
        {"x", 0, 100, 3, ""},
        {"x", 0x104, 105, 2, ""},
        {"x", 0x104, 105, 3, "kest_xml.sanity.info x\n"},
        {"x", 0x004, 999, 1, "kest_unknown.sanity x\n"},
        {"x", 0x004, 999, 0, ""},
        {"x", 0x3ff, 300, 3, "kest_server_main.hardfail.softfail.sanity.perf.ferr.fwarn.perr.pwarn.info.debug x\n"},
        {"Boot complete.  Entering main loop.", 0x100, 300, 7,
         "kest_server_main.info Boot complete.  Entering main loop.\n"},
    };
    for (const row& r : rows) {
        log_capture log;
        debug_level = r.level;
        library_code_notify(r.message, r.flags, r.area);
        EXPECT_EQ(log.text(), r.printed) << r.flags << " at level " << r.level;
    }
}

TEST(notify, bulk_allocator_reports_are_deferred_to_the_scheduler) {
    log_capture log;
    // The raw stamped text is written at once, but the ordinary notify line appears only after the
    // shared scheduler has run.
    library_code_notify("out of memory", KEST_NOTIFY_HARDFAIL, KEST_AREA_BULK_ALLOCATE);
    std::string before = log.text();
    EXPECT_TRUE(std::regex_search(before, std::regex(R"(^\d{14}: bulk_alloc out of memory\n)")));
    EXPECT_NE(before.find("library_code_notify - Error in bulk allocator, system is probably going down."), std::string::npos);
    EXPECT_EQ(before.find("kest_bulk_allocate.hardfail"), std::string::npos);
    kest_event_scheduler::instance().run();
    EXPECT_NE(log.text().find("kest_bulk_allocate.hardfail out of memory\n"), std::string::npos);
}

TEST(logfile, stamped_lines_and_reopen_starts_empty) {
    std::string path = ::testing::TempDir() + "reopen_log.txt";
    {
        // The old content is longer than the new line, so an open that failed to truncate would
        // leave its tail behind "short".
        std::ofstream f(path);
        f << "0123456789abcdefghijklmnopqrstuvwxyz-OLD-TAIL\n";
    }
    kest_signal_safe_logfile log;
    ASSERT_TRUE(log.open(path.c_str()));
    log.write("short\n");
    log.close();
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "short\n");

    log_capture capture;
    debug_log_stamped_tag("tag", "text");
    EXPECT_TRUE(std::regex_match(capture.text(), std::regex(R"(\d{14}: tag text\n)"))) << capture.text();
}

TEST(logfile, redirection_is_announced_in_both_files) {
    std::string first = ::testing::TempDir() + "first_log.txt";
    std::string second = ::testing::TempDir() + "second_log.txt";
    unlink(first.c_str());
    unlink(second.c_str());
    kest_signal_safe_logfile log;
    ASSERT_TRUE(log.open(first.c_str()));
    // Opening over an open logfile writes a notice to the old file before leaving it and one to
    // the new file, each naming the other.
    ASSERT_TRUE(log.open(second.c_str()));
    log.close();
    std::ifstream a(first), b(second);
    // The empty braces make a default iterator, which marks the end of the stream.
    std::string ta((std::istreambuf_iterator<char>(a)), {}), tb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(ta, "(warning - opening new logfile '" + second + "', automatically closing this one)\n");
    EXPECT_EQ(tb, "(warning - output redirected from previous logfile '" + first + "')\n");
    EXPECT_FALSE(log.open("/nonexistent-dir/x.txt"));
    EXPECT_FALSE(log.is_open());
}

// Sets the shared logfile's depth counter directly, so that a test can start near the recursion
// limit without nesting real calls.
class kest_logfile_test_access {
public:
    static void set_depth(int d) { kest_debug_logfile().depth = d; }
};

TEST(logfile, recursion_limit_reports_at_25_and_drops_deeper_writes) {
    log_capture log;
    // The write raises the depth from 24 to 25, the last level that still gets through. Starting
    // from 25 it would run at 26 and return false.
    kest_logfile_test_access::set_depth(24);
    EXPECT_TRUE(kest_debug_logfile().write("written at 25\n"));
    // The limiter's own report would be written at depth 26, so it is dropped too.
    EXPECT_EQ(log.text(), "written at 25\n");
    kest_logfile_test_access::set_depth(25);
    EXPECT_FALSE(kest_debug_logfile().write("dropped at 26\n"));
    // The logfile is shared by the process, so a depth left at 25 would make later writes drop.
    kest_logfile_test_access::set_depth(0);
    EXPECT_EQ(log.text(), "written at 25\n");
}

TEST(debug_commands, debuglevel) {
    log_capture log;
    collected_notices out;
    debug_level = 1;
    debug_level_command("7", out);
    EXPECT_EQ(debug_level, 7);
    EXPECT_EQ(out.text, "\nDebug level changed from 1 to 7.\n\n");
    out.text.clear();
    // Text that is not a number sets the level to 0; the old 7 is not kept.
    debug_level_command("abc", out);
    EXPECT_EQ(debug_level, 0);
    out.text.clear();
    debug_level = 2;
    debug_level_command(nullptr, out);
    EXPECT_EQ(out.text, "\nThe current debug level is:     2\nThe current debug filename is:  " + log.path() +
                            "\n\nTo change the debug level, you must give a number between 0 and 3.\n\n");
}

TEST(debug_commands, debugfilename_keeps_the_old_log_when_the_new_one_fails) {
    log_capture log;
    collected_notices out;
    debug_filename_command("/no/such/dir/log.txt", out);
    EXPECT_EQ(out.text, "\nUnable to open new logfile, old logfile not changed.\n\n");
    // The failed open must leave the former logfile in use, not merely report the error.
    EXPECT_EQ(std::string(debug_log_name()), log.path());

    out.text.clear();
    std::string other = ::testing::TempDir() + "other_debug_log.txt";
    debug_filename_command(other.c_str(), out);
    EXPECT_EQ(out.text, "\nDebug logfile changed.\n\n");
    EXPECT_EQ(std::string(debug_log_name()), other);
    // The file is read while it is still the current logfile, so the opening line must reach it
    // without a close.
    std::ifstream in(other);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Opening logfile."), std::string::npos);

    out.text.clear();
    debug_filename_command("", out);
    EXPECT_NE(out.text.find("You must give a filename to change the debug file."), std::string::npos);
    unlink(other.c_str());
}
