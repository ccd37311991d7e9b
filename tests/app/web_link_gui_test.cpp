// Web links in the real main window with the client's real browser launch.
// The one part that cannot run here, the desktop's browser opener, is a
// recording stand-in named xdg-open first on the PATH: it writes its
// argument count and first argument to a file and ends with the status the
// test chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <wx/log.h>
#include <wx/menu.h>

#include "app/main_display.h"
#include "app/main_window.h"
#include "app/popup_manager.h"
#include "display/channel_window.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

namespace fs = std::filesystem;

// Keeps what the toolkit would have shown in an error box.
class error_recorder : public wxLog {
public:
    std::string errors;

protected:
    // wxLog gives graver levels lower numbers, so this keeps fatal errors, errors and warnings and
    // drops plain messages. Nothing is passed on, so no box opens during a test.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) errors += std::string(message.utf8_str()) + "\n";
    }
};

// One window, one opener script and one record file serve the whole suite. Text and recorded lines
// stay from test to test, so a test takes the line count first and compares against it, and puts
// back any environment variable it changes.
class web_link_gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::path("/tmp") / ("ormhold_web_link_" + std::to_string(getpid()));
        // The script appends to its record, so a directory left by an earlier process with the
        // same id would add old lines to the counts.
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "empty");
        record = (dir / "opened.txt").string();
        FILE* script = fopen((dir / "bin" / "xdg-open").c_str(), "w");
        ASSERT_NE(script, nullptr);
        // One appended line stands for one launch. The leading number would be more than 1 if an
        // address were split into several arguments, which is why the tests expect "1 " before the
        // address.
        fputs("#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> \"$OPENER_RECORD\"\nexit \"${OPENER_STATUS:-0}\"\n", script);
        fclose(script);
        // A file made by fopen has no execute permission, and without it the script could not be
        // started from the PATH.
        fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        original_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", ((dir / "bin").string() + ":" + original_path).c_str(), 1);
        setenv("OPENER_RECORD", record.c_str(), 1);
        setenv("OPENER_STATUS", "0", 1);
        // No desktop handler either, should the toolkit look for one.
        setenv("XDG_DATA_HOME", (dir / "empty").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "empty").c_str(), 1);
        // These two hosts come back in the expected addresses of the menu test. Names under .test
        // are reserved for testing.
        setenv("ORMHOLD_WEB_HOST", "www.example.test", 1);
        setenv("ORMHOLD_HELP_HOST", "help.example.test", 1);

        // A failed assertion leaves only this function, with mw still null; the teardown checks
        // for that.
        ASSERT_TRUE(wx_test_init());
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
        wx_test_pump(400);
    }
    static void TearDownTestSuite() {
        // wxWidgets deletes a top-level window later, from its event loop, so the pump after this
        // lets the deletion happen before the directory goes.
        if (mw) mw->Destroy();
        wx_test_pump(50);
        setenv("PATH", original_path.c_str(), 1);
        fs::remove_all(dir);
    }

    static std::string opened() { return read_whole_file(record); }
    static size_t lines_opened() { return count_of(opened(), "\n"); }
    static std::string last_line_opened() {
        std::string all = opened();
        if (all.empty()) return all;
        // Drops the final newline so that rfind finds the one before the last line: "1 a\n1 b\n"
        // gives "1 b". With a single line there is no earlier newline and the text is taken from
        // 0.
        all.pop_back();
        return all.substr(all.rfind('\n') == std::string::npos ? 0 : all.rfind('\n') + 1);
    }

    // Pumps the toolkit until the check holds, at most ten seconds.
    static void choose(const char* menu, const char* label) {
        wxMenuBar* bar = mw->menu_bar();
        // The id is looked up by the visible labels, so a renamed or moved item fails here. The
        // assertions leave only this helper; the calling test goes on.
        int id = bar->FindMenuItem(wxString::FromUTF8(menu), wxString::FromUTF8(label));
        ASSERT_NE(id, wxNOT_FOUND) << label;
        ASSERT_TRUE(bar->IsEnabled(id)) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        // Runs the handlers before it returns, which lets the caller check that the browser was
        // not started inside the menu event.
        mw->ProcessWindowEvent(event);
    }

    static std::string display_text() {
        std::string path = (dir / "display.txt").string();
        // Opening with "wb" empties the file, so each call returns the display as it is now and
        // not an earlier copy. The file has to be closed before it is read, or buffered text could
        // be absent.
        FILE* file = fopen(path.c_str(), "wb");
        if (!file) return std::string();
        mw->main_display->write_plain_log(file);
        fclose(file);
        return read_whole_file(path);
    }

    static fs::path dir;
    static std::string record;
    static std::string original_path;
    static kest_mw* mw;
};

fs::path web_link_gui::dir;
std::string web_link_gui::record;
std::string web_link_gui::original_path;
kest_mw* web_link_gui::mw = nullptr;

}  // namespace

TEST_F(web_link_gui, every_menu_item_hands_its_exact_address_to_the_opener_once_per_click) {
    struct link_case {
        const char* menu;
        const char* label;
        const char* address;
        const char* notice;
    };
    // Maps is reached from two menus and has to open the same address from both. Addresses on the
    // help host carry port 8080, those on the web host carry none.
    const link_case cases[] = {
        {"Online &Info", "Ormhold &Web Site", "http://www.example.test/?zc",
         "Opening the main Ormhold web page in your browser..."},
        {"Online &Info", "Player &Forums", "http://www.example.test/forum",
         "Opening the Ormhold Player Forums in your browser..."},
        {"Online &Info", "&Help Search", "http://help.example.test:8080/help",
         "Opening the help page search engine in your browser..."},
        {"Online &Info", "&Maps", "http://www.example.test/maps?zc",
         "Opening the Ormhold Maps page in your web browser..."},
        {"&Maps", "&Online Maps", "http://www.example.test/maps?zc",
         "Opening the Ormhold Maps page in your web browser..."},
        {"Online &Info", "&Quests", "http://www.example.test/quests?zc",
         "Opening the Ormhold Quest Guides in your web browser..."},
        {"Online &Info", "S&pells and Skills", "http://help.example.test:8080/spells",
         "Opening the Ormhold Spells and Skills page in your web browser..."},
        {"Online &Info", "&Shops and Stores", "http://help.example.test:8080/shops",
         "Opening the Ormhold Stores and Shops page in your web browser..."},
        {"Online &Info", "Game &Rules", "http://help.example.test:8080/rules",
         "Opening the Ormhold Rules in your web browser..."},
        {"Online &Info", "All &Commands", "http://help.example.test:8080/commands",
         "Opening the Ormhold Command list in your web browser..."},
        {"Online &Info", "S&ocials", "http://help.example.test:8080/socials",
         "Opening the Ormhold Social list in your web browser..."},
        {"Online &Info", "F.A.&Q.", "http://help.example.test:8080/faq", "Opening the Ormhold FAQ in your web browser..."},
        {"Online &Info", "Recent &Changes", "http://help.example.test:8080/changes",
         "Opening the Ormhold Changelog in your web browser..."},
    };
    size_t before = lines_opened();
    for (const link_case& c : cases) {
        choose(c.menu, c.label);
        EXPECT_EQ(lines_opened(), before) << "nothing starts inside the menu event: " << c.label;
        EXPECT_TRUE(wx_test_pump_until([&] { return lines_opened() > before; })) << c.label;
        EXPECT_EQ(last_line_opened(), std::string("1 ") + c.address) << c.label;
        // Counted again after each click, so the next item has to add a line of its own and cannot
        // pass on this one's.
        before = lines_opened();
        EXPECT_NE(display_text().rfind(std::string("\n\n") + c.notice + "\n"), std::string::npos) << c.label;
    }
    // Gives a second launch of the last address time to show up before the count is compared.
    wx_test_pump(300);
    EXPECT_EQ(lines_opened(), before) << "one opening per click";
    EXPECT_EQ(display_text().find("Sorry"), std::string::npos);
}

TEST_F(web_link_gui, addresses_of_other_schemes_are_refused_with_the_notice) {
    size_t before = lines_opened();
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd"}) {
        mw->main_display->handle_url_click(address);
        // A fixed pump, because a refused address adds no line to the record that could be waited
        // for.
        wx_test_pump(200);
        EXPECT_NE(display_text().find(std::string("\n\nSorry, but I can't seem to open your browser.\n") + address + "\n\n"),
                  std::string::npos)
            << address;
    }
    // A plain one still goes through afterwards, with http:// in front.
    mw->main_display->handle_url_click("www.example.test/after");
    EXPECT_TRUE(wx_test_pump_until([&] { return lines_opened() > before; }));
    EXPECT_EQ(last_line_opened(), "1 http://www.example.test/after");
    // The count was taken before the refused addresses, so a single new line means that only the
    // plain one was launched.
    EXPECT_EQ(lines_opened(), before + 1) << "the refused ones never reached the opener";
}

TEST_F(web_link_gui, an_opener_that_finds_no_browser_gives_the_notice) {
    // The script still writes its line and then ends with 3, so this is a launch that took place
    // but failed: one more line in the record and the notice in the display.
    setenv("OPENER_STATUS", "3", 1);
    size_t before = lines_opened();
    choose("Online &Info", "F.A.&Q.");
    EXPECT_TRUE(wx_test_pump_until([&] {
        return display_text().find("Sorry, but I can't seem to open your browser.\nhttp://help.example.test:8080/faq\n\n") !=
               std::string::npos;
    })) << display_text();
    EXPECT_EQ(lines_opened(), before + 1);
    // The variable belongs to the whole process; left at 3, it would make the openings in later
    // tests fail.
    setenv("OPENER_STATUS", "0", 1);
}

TEST_F(web_link_gui, without_an_opener_the_client_alone_reports_the_failure) {
    error_recorder* recorder = new error_recorder();
    // SetActiveTarget does not take ownership. It returns the old target, which is put back before
    // the recorder is deleted.
    wxLog* previous = wxLog::SetActiveTarget(recorder);
    setenv("PATH", (dir / "empty").c_str(), 1);
    mw->main_display->handle_url_click("http://www.example.test/nobrowser");
    bool noticed = wx_test_pump_until([&] {
        return display_text().find("Sorry, but I can't seem to open your browser.\nhttp://www.example.test/nobrowser") !=
               std::string::npos;
    });
    // Makes the target hand over what it may still hold before the errors are read.
    wxLog::FlushActive();
    setenv("PATH", ((dir / "bin").string() + ":" + original_path).c_str(), 1);
    // Copied because the recorder is gone by the time of the checks. These come last, after the
    // PATH and the log target are back in place.
    std::string errors = recorder->errors;
    wxLog::SetActiveTarget(previous);
    delete recorder;
    EXPECT_TRUE(noticed) << display_text();
    EXPECT_EQ(errors, "") << "the toolkit reported the failure as well";
}

TEST_F(web_link_gui, addresses_clicked_in_channel_tabs_and_popups_open_as_in_the_main_display) {
    const std::string chat = "\nsee www.example.test/chat now";
    // The text is passed with its length. The same message is then looked for both in the chat tab
    // and in the panel that shows all channels.
    mw->channel_window->display_tilde_text("chat", chat.data(), static_cast<int32_t>(chat.size()));
    mw->popup_manager->create_window("links", "Links", 40, 5, "", "");
    zclient_ansi_window* popup = mw->popup_manager->find_popup_display("links");
    ASSERT_NE(popup, nullptr);
    const std::string listed = "see www.example.test/popup now\n";
    popup->display_tilde_text(listed.data(), static_cast<int32_t>(listed.size()));

    struct clicked {
        kest_textctrl_model* display;
        const char* opened;
    } clicks[] = {
        {mw->channel_window->find_channel("chat")->display(), "1 http://www.example.test/chat"},
        {mw->channel_window->all_panel()->display(), "1 http://www.example.test/chat"},
        {popup, "1 http://www.example.test/popup"},
    };
    for (const clicked& c : clicks) {
        SCOPED_TRACE(c.opened);
        int32_t line = 0;
        while (line < c.display->last_line() && c.display->line_text(line).find("www.") == std::string::npos) ++line;
        // The loop above stops at the last line even without a match. find then gives npos, which
        // becomes -1 here, and the assertion below ends the test instead of clicking at a wrong
        // place.
        int32_t offset = static_cast<int32_t>(c.display->line_text(line).find("www."));
        ASSERT_GE(offset, 0);
        size_t before = lines_opened();
        ASSERT_TRUE(c.display->url_clicked_on(line, offset + 2));
        EXPECT_TRUE(wx_test_pump_until([&] { return lines_opened() > before; }));
        EXPECT_EQ(last_line_opened(), c.opened);
    }
    // The window is shared by the suite, so the popup must not stay open after this test.
    mw->popup_manager->destroy_all();
}
