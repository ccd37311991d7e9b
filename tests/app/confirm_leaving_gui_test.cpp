// The real client against the real development server under Xvfb, as a
// player leaves the game: while a new character is being created, closing
// the window and File / Disconnect ask with the newbie dialogs, where Enter
// and Escape cancel; once logged in, closing the window sends "quit -check"
// and raises "Logoff Warning", where Enter presses Logoff and logs the
// character off (the server receives the empty line, "recall", "quit -f",
// "recall", "quit -f" in that order) while the client stays; after logging
// in again, File / Disconnect raises "Disconnect Warning" and its Disconnect
// button ends the connection; and closing the window while not connected
// ends the client without asking.
//
// Xvfb runs no window manager, so the close box is what a window manager
// sends when it is clicked: a WM_DELETE_WINDOW message to the window. The
// dialogs are answered from the keyboard (Enter, Escape, or Alt and the
// underlined letter); the File menu and its item are clicked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "devserver/server_process.h"
#include "support/client_process.h"

// Last: Xlib defines macros (Status, Bool) that the headers above must not see.
#include <X11/Xlib.h>

using namespace client_test;

namespace {

// What a window manager does when the close box is clicked.
bool click_close_box(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = strtoul(window.c_str(), nullptr, 10);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

void type_line(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "' && xdotool key Return");
    pause_for(500ms);
}

// Presses a dialog's button by its mnemonic, with the keyboard on the dialog.
void press_in(const std::string& dialog, const char* key) {
    run_command("xdotool windowfocus --sync " + dialog + " 2>/dev/null; xdotool key " + key);
    pause_for(300ms);
}

// File / Disconnect: a click on the menu's title, then, once it is open, on its second item.
bool choose_file_disconnect(const std::string& window) {
    menu_walk file;
    return file.open("mousemove --window " + window + " 18 12 click 1") &&
           file.choose("mousemove --window " + window + " 60 62 click 1");
}

bool shown(const std::string& title) {
    return !run_command("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
}

// The lines the server received as text blocks, one per entry, in order.
std::vector<std::string> lines_received(const std::string& record) {
    std::vector<std::string> lines;
    const std::string mark = "\"service\":\"text_block\"";
    const std::string field = "\"fields\":{\"text\":\"";
    for (size_t at = record.find(mark); at != std::string::npos; at = record.find(mark, at + 1)) {
        size_t text = record.find(field, at);
        size_t end = text == std::string::npos ? std::string::npos : record.find("\"}", text);
        if (end == std::string::npos) break;
        lines.push_back(record.substr(text + field.size(), end - text - field.size()));
    }
    return lines;
}

}  // namespace

TEST(confirm_leaving, the_real_client_asks_before_leaving_and_logs_off_cleanly) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("leaving");
    std::string record = (home / "record.jsonl").string();
    server_process server({"--record", record});
    ASSERT_GT(server.port, 0) << server.log();
    auto recorded = [&] { return read_whole_file(record); };

    client_process client(home / "client",
                          game_server_environment(server.port), {});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(wait_for([&] { return !recorded().empty(); }, 30s)) << "not connected\n" << server.log();
    std::string window = find_window("^Ormhold$", 20s);
    ASSERT_FALSE(window.empty()) << "no visible window titled Ormhold";
    run_command("xdotool mousemove --window " + window + " 300 300");
    pause_for(300ms);
    type_line("//debuglevel 2");

    // A new character: the server reports that it is being created, then asks
    // for a password with echo off. A hidden line reaching it shows that the
    // client has seen both.
    type_line("Ada");
    type_line("secret1");
    ASSERT_TRUE(wait_for([&] { return recorded().find("\"hidden\":true") != std::string::npos; }, 30s))
        << recorded();
    ASSERT_TRUE(click_close_box(window));
    std::string newbie_quit = find_window("^Quit Ormhold\\?$", 10s);
    EXPECT_FALSE(newbie_quit.empty()) << "closing while creating a character asks first";
    // Enter is Cancel here: quitting now could lose the new character.
    if (!newbie_quit.empty()) press_in(newbie_quit, "Return");
    EXPECT_TRUE(wait_for([&] { return !shown("Quit Ormhold\\?"); }, 10s)) << "Enter hides the dialog";

    EXPECT_TRUE(choose_file_disconnect(window)) << "the File menu opened and closed";
    std::string newbie_disconnect = find_window("^Disconnect Warning$", 10s);
    EXPECT_FALSE(newbie_disconnect.empty()) << "File / Disconnect while creating a character asks first";
    if (!newbie_disconnect.empty()) press_in(newbie_disconnect, "Escape");
    EXPECT_TRUE(wait_for([&] { return !shown("Disconnect Warning"); }, 10s)) << "Escape hides the dialog";
    EXPECT_FALSE(client.ended_now()) << "Enter and Escape keep the client";

    // Logged in: closing the window checks with the server and asks.
    run_command("xdotool mousemove --window " + window + " 300 300");
    type_line("secret1");
    ASSERT_TRUE(wait_for([&] { return shown("Ormhold - Player Ada"); }, 10s)) << "not logged in\n" << client.log_text();
    pause_for(500ms);
    ASSERT_TRUE(click_close_box(window));
    std::string logoff = find_window("^Logoff Warning$", 10s);
    ASSERT_FALSE(logoff.empty()) << "closing while logged in asks first";
    EXPECT_TRUE(wait_for([&] { return recorded().find("\"text\":\"quit -check\\n\"") != std::string::npos; }, 10s));
    size_t before_logoff = lines_received(recorded()).size();
    // Enter, as a player who only meant to leave would press it: the safe button, Logoff.
    press_in(logoff, "Return");
    EXPECT_TRUE(wait_for([&] { return lines_received(recorded()).size() >= before_logoff + 5; }, 10s));
    std::vector<std::string> lines = lines_received(recorded());
    std::vector<std::string> logged_off(lines.begin() + static_cast<long>(std::min(before_logoff, lines.size())),
                                        lines.end());
    EXPECT_EQ(logged_off, (std::vector<std::string>{"\\n", "recall\\n", "quit -f\\n", "recall\\n", "quit -f\\n"}));
    EXPECT_TRUE(wait_for([&] { return shown("Ormhold"); }, 10s)) << "the server hung up after the log-off";
    EXPECT_FALSE(shown("Logoff Warning"));
    pause_for(1s);
    EXPECT_FALSE(client.ended_now()) << "logging off keeps the client running";

    // Again, logged in: File / Disconnect asks, and Disconnect ends the connection.
    run_command("xdotool mousemove --window " + window + " 300 300");
    type_line("connect");
    ASSERT_TRUE(wait_for([&] { return count_of(recorded(), "\"service\":\"versioninfo\"") >= 2; }, 15s));
    pause_for(500ms);
    type_line("Ada");
    type_line("secret1");
    ASSERT_TRUE(wait_for([&] { return shown("Ormhold - Player Ada"); }, 10s)) << "not logged in again";
    pause_for(500ms);
    size_t disconnects_before = count_of(client.log_text(), "kest_mw::show_disconnected()");
    size_t lines_before = lines_received(recorded()).size();
    EXPECT_TRUE(choose_file_disconnect(window)) << "the File menu opened and closed";
    std::string disconnect = find_window("^Disconnect Warning$", 10s);
    ASSERT_FALSE(disconnect.empty()) << "File / Disconnect while logged in asks first";
    press_in(disconnect, "alt+d");
    EXPECT_TRUE(wait_for([&] { return count_of(client.log_text(), "kest_mw::show_disconnected()") > disconnects_before; },
                         10s))
        << client.log_text();
    EXPECT_TRUE(wait_for([&] { return shown("Ormhold"); }, 10s));
    EXPECT_EQ(lines_received(recorded()).size(), lines_before) << "Disconnect sends nothing to the game";

    // Not connected: the close box ends the client at once.
    ASSERT_TRUE(click_close_box(window));
    EXPECT_TRUE(client.wait_for_end(20s)) << "closing while not connected ends the client";
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
    std::string log = client.log_text();
    EXPECT_NE(log.find("kest_newbie_quit_dialog::cancel_handler()"), std::string::npos);
    EXPECT_NE(log.find("kest_newbie_disconnect_dialog::cancel_handler()"), std::string::npos);
    EXPECT_NE(log.find("kest_pgm_exit_dialog::logoff_handler()"), std::string::npos);
    EXPECT_NE(log.find("kest_disconnect_dialog::disconnect_handler()"), std::string::npos);
    fs::remove_all(home);
}
