// When the client asks before quitting or disconnecting, and what each
// dialog button makes the real command dispatcher do: the lines the session
// is given, a disconnect, or the shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_test_host.h"
#include "app/exit_confirmation.h"
#include "app/zclient_command_line_model.h"
#include "config/zconfig.h"

namespace {

using dialog = kest_confirm_dialog;
using button = kest_confirm_button;

// Stands in for the real dialogs and shows nothing; it only notes which dialog was raised or
// hidden, in call order. The tests compare the whole vectors, so a second raise or hide of the
// same dialog fails just as a missing one does.
class recording_view : public kest_confirm_dialog_view {
public:
    void raise_dialog(dialog which) override { raised.push_back(which); }
    void hide_dialog(dialog which) override { hidden.push_back(which); }
    std::vector<dialog> raised;
    std::vector<dialog> hidden;
};

// Picks the entry point a table row calls, through the switch in the first test. Its number
// appears in failure labels, so "action 1" is save_and_quit.
enum class action { close_window, save_and_quit, disconnect_menu };

// Values for the host's login field. In the decision table logging_off gives the same results as
// not_logged_in: no dialog, and the action goes ahead.
constexpr int32_t not_logged_in = 0, creating = 1, logged_in = 2, logging_off = 3;

// The table tests build a fresh host, editor, view and confirmation for each row and take only the
// settings from this fixture; the echo test uses the members themselves.
class exit_confirmation_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Echo has to be on for the echo checks to mean anything: with it off, a line missing from
        // the output would prove nothing.
        ZConfig::instance().set_local_echo(true);
        ZConfig::instance().set_cmd_separator(false);
    }
    // ZConfig is a singleton that outlives the fixture, so echo is switched off again for whatever
    // test runs next in this process.
    void TearDown() override { ZConfig::instance().set_local_echo(false); }

    // Declaration order matters: editor is built on host, and confirmation on the editor's
    // dispatcher and on view, so each must come after what it uses.
    recording_host host;
    zclient_command_line_model editor{host};
    recording_view view;
    kest_exit_confirmation confirmation{editor.dispatcher(), view};
};

// Nothing sent at all, which differs from a vector holding one empty string: the log-off sequences
// below start with such an empty line.
const std::vector<std::string> no_lines;

}  // namespace

TEST_F(exit_confirmation_test, connection_and_login_state_decide_between_dialog_shutdown_and_commands) {
    // One row: the entry point and the state it is called in, then everything expected to come out
    // of it.
    struct decision_case {
        action what;
        bool connected;
        int32_t login;
        std::vector<dialog> raised;
        bool shutdown;
        std::vector<std::string> sent;
        int disconnects;
        const char* notice;  // null: none
    };
    // Expected in one row only, closing the window while logged in; save_and_quit in the same
    // state raises its dialog and sends nothing.
    const std::vector<std::string> check = {"quit -check"};
    // The connection is decided before the login state: a row with connected false and logged_in
    // still shuts down, or for the disconnect menu gives the notice, without a dialog. When
    // connected, only creating and logged_in raise one, and the dialog differs by action.
    const decision_case cases[] = {
        {action::close_window, false, not_logged_in, {}, true, no_lines, 0, nullptr},
        {action::close_window, false, logged_in, {}, true, no_lines, 0, nullptr},
        {action::close_window, true, not_logged_in, {}, true, no_lines, 0, nullptr},
        {action::close_window, true, creating, {dialog::newbie_quit}, false, no_lines, 0, nullptr},
        {action::close_window, true, logged_in, {dialog::pgm_exit}, false, check, 0, nullptr},
        {action::close_window, true, logging_off, {}, true, no_lines, 0, nullptr},
        {action::save_and_quit, false, logged_in, {}, true, no_lines, 0, nullptr},
        {action::save_and_quit, true, not_logged_in, {}, true, no_lines, 0, nullptr},
        {action::save_and_quit, true, creating, {dialog::newbie_quit}, false, no_lines, 0, nullptr},
        {action::save_and_quit, true, logged_in, {dialog::save_quit}, false, no_lines, 0, nullptr},
        {action::save_and_quit, true, logging_off, {}, true, no_lines, 0, nullptr},
        {action::disconnect_menu, false, logged_in, {}, false, no_lines, 0, "You are not connected to the server."},
        {action::disconnect_menu, true, not_logged_in, {}, false, no_lines, 1, nullptr},
        {action::disconnect_menu, true, creating, {dialog::newbie_disconnect}, false, no_lines, 0, nullptr},
        {action::disconnect_menu, true, logged_in, {dialog::disconnect}, false, no_lines, 0, nullptr},
        {action::disconnect_menu, true, logging_off, {}, false, no_lines, 1, nullptr},
    };
    for (const decision_case& c : cases) {
        // The host and view accumulate what they record, so sharing them would let one row's
        // output satisfy or break the next row's checks.
        recording_host fresh_host;
        zclient_command_line_model fresh_editor{fresh_host};
        recording_view fresh_view;
        kest_exit_confirmation subject(fresh_editor.dispatcher(), fresh_view);
        // Set after the subject is built, so the row passes only if the state is read when the
        // action runs.
        fresh_host.session_.connected = c.connected;
        fresh_host.login = c.login;
        switch (c.what) {
        case action::close_window: subject.verify_program_exit(); break;
        case action::save_and_quit: subject.menu_file_save_and_quit(); break;
        case action::disconnect_menu: subject.menu_file_disconnect(); break;
        }
        std::string label = "action " + std::to_string(static_cast<int>(c.what)) + " connected " +
                            std::to_string(c.connected) + " login " + std::to_string(c.login);
        EXPECT_EQ(fresh_view.raised, c.raised) << label;
        EXPECT_TRUE(fresh_view.hidden.empty()) << label;
        EXPECT_EQ(fresh_host.out.find("[shutdown]") != std::string::npos, c.shutdown) << label;
        EXPECT_EQ(fresh_host.session_.sent, c.sent) << label;
        EXPECT_EQ(static_cast<int>(fresh_host.session_.disconnects.size()), c.disconnects) << label;
        if (c.notice) {
            EXPECT_NE(fresh_host.out.find(std::string("[notice ") + c.notice + "]"), std::string::npos) << label;
        } else {
            // The search text has no closing bracket, so a notice with any wording fails the row.
            EXPECT_EQ(fresh_host.out.find("[notice"), std::string::npos) << label;
        }
        EXPECT_EQ(fresh_host.out.find(">quit -check<"), std::string::npos) << "never echoed: " << label;
    }
}

// Buttons are pressed without raising the dialog first, so raised must stay empty, and the outcome
// rests on the dialog, the button and the connection.
TEST_F(exit_confirmation_test, each_button_does_its_work_and_hides_its_dialog) {
    struct button_case {
        dialog which;
        button pressed;
        bool connected;  // when the button is pressed
        std::vector<std::string> sent;
        int disconnects;
        bool shutdown;
    };
    // Five entries, counting the empty first line. Only the disconnect dialog uses this plain
    // form; pgm_exit and save_quit expect the "-f" form.
    const std::vector<std::string> log_off = {"", "recall", "quit", "recall", "quit"};
    const std::vector<std::string> log_off_force = {"", "recall", "quit -f", "recall", "quit -f"};
    // The same button means different things by dialog: affirmative logs off in disconnect, drops
    // the connection in newbie_disconnect and shuts down in newbie_quit. With the connection up,
    // cancel does nothing beyond hiding.
    const button_case cases[] = {
        {dialog::disconnect, button::affirmative, true, log_off, 0, false},
        {dialog::disconnect, button::negative, true, no_lines, 1, false},
        {dialog::disconnect, button::cancel, true, no_lines, 0, false},
        {dialog::newbie_disconnect, button::affirmative, true, no_lines, 1, false},
        {dialog::newbie_disconnect, button::cancel, true, no_lines, 0, false},
        {dialog::newbie_quit, button::affirmative, true, no_lines, 0, true},
        {dialog::newbie_quit, button::cancel, true, no_lines, 0, false},
        {dialog::pgm_exit, button::affirmative, true, log_off_force, 0, false},
        {dialog::pgm_exit, button::negative, true, no_lines, 0, true},
        {dialog::pgm_exit, button::cancel, true, no_lines, 0, false},
        {dialog::save_quit, button::affirmative, true, log_off_force, 0, false},
        {dialog::save_quit, button::cancel, true, no_lines, 0, false},
        // The connection dropped while the dialog was open: "quit" now ends the client, the rest is ignored.
        {dialog::pgm_exit, button::affirmative, false, no_lines, 0, true},
        {dialog::disconnect, button::affirmative, false, no_lines, 0, true},
        {dialog::save_quit, button::affirmative, false, no_lines, 0, true},
    };
    for (const button_case& c : cases) {
        recording_host fresh_host;
        zclient_command_line_model fresh_editor{fresh_host};
        recording_view fresh_view;
        kest_exit_confirmation subject(fresh_editor.dispatcher(), fresh_view);
        fresh_host.session_.connected = c.connected;
        // Every row runs as logged in, the newbie dialogs too, so the press is judged by dialog
        // and button rather than by how the dialog came up.
        fresh_host.login = logged_in;
        subject.button_pressed(c.which, c.pressed);
        std::string label = std::string(kest_confirm_texts(c.which).class_name) + " button " +
                            std::to_string(static_cast<int>(c.pressed)) + " connected " + std::to_string(c.connected);
        EXPECT_EQ(fresh_host.session_.sent, c.sent) << label;
        EXPECT_EQ(static_cast<int>(fresh_host.session_.disconnects.size()), c.disconnects) << label;
        EXPECT_EQ(fresh_host.out.find("[shutdown]") != std::string::npos, c.shutdown) << label;
        // Exactly one hide, of the pressed dialog, is expected even for cancel and for a
        // connection that has dropped.
        EXPECT_EQ(fresh_view.hidden, std::vector<dialog>{c.which}) << label;
        EXPECT_TRUE(fresh_view.raised.empty()) << label;
    }
}

TEST_F(exit_confirmation_test, only_the_last_quit_of_the_disconnect_dialogs_log_off_is_echoed) {
    host.session_.connected = true;
    host.login = logged_in;
    confirmation.button_pressed(dialog::disconnect, button::affirmative);
    // Echoed as ">" quit "<" with the echo colours around the line.
    const std::string echoed_quit = ">{0}quit{1;51}<";
    EXPECT_NE(host.out.find(echoed_quit), std::string::npos) << host.out;
    // First and last ">" at the same place means there is just one. With none at all both searches
    // would give npos and agree, which the check above rules out.
    EXPECT_EQ(host.out.find(">"), host.out.rfind(">")) << "only one line echoed: " << host.out;

    // The first log-off left a ">" in the output; it must be gone before the next press, or the
    // last check would find the old one.
    host.take();
    confirmation.button_pressed(dialog::pgm_exit, button::affirmative);
    EXPECT_EQ(host.out.find(">"), std::string::npos) << "nothing of the forced log-off is echoed: " << host.out;
}

// Enter on a dialog that just came up presses its default button: it must
// never end the client or drop the connection, and where the dialog offers a
// log-off, Enter logs off.
TEST_F(exit_confirmation_test, the_default_button_of_every_dialog_neither_quits_nor_disconnects) {
    struct default_case {
        dialog which;
        int32_t login;  // the state in which the dialog comes up
        button expected;
        // True where pressing the default must send a log-off; false where it must send nothing.
        bool logs_off;
    };
    const default_case cases[] = {
        {dialog::disconnect, logged_in, button::affirmative, true},
        {dialog::newbie_disconnect, creating, button::cancel, false},
        {dialog::newbie_quit, creating, button::cancel, false},
        {dialog::pgm_exit, logged_in, button::affirmative, true},
        {dialog::save_quit, logged_in, button::affirmative, true},
    };
    for (const default_case& c : cases) {
        const kest_confirm_dialog_texts& texts = kest_confirm_texts(c.which);
        std::string label = texts.class_name;
        EXPECT_EQ(texts.safe_default, c.expected) << label;
        // Finds the label that belongs to the default button. A null label means the dialog lacks
        // that button, so for newbie_quit, whose default is cancel, texts.cancel must be set.
        const char* default_label = texts.safe_default == button::affirmative ? texts.affirmative
                                    : texts.safe_default == button::negative  ? texts.negative
                                                                               : texts.cancel;
        EXPECT_NE(default_label, nullptr) << "the default is a button the dialog has: " << label;

        recording_host fresh_host;
        zclient_command_line_model fresh_editor{fresh_host};
        recording_view fresh_view;
        kest_exit_confirmation subject(fresh_editor.dispatcher(), fresh_view);
        fresh_host.session_.connected = true;
        fresh_host.login = c.login;
        // Presses the default the dialog table really gives, not the expected one, so a changed
        // default is also tested for its effect.
        subject.button_pressed(c.which, texts.safe_default);
        EXPECT_EQ(fresh_host.out.find("[shutdown]"), std::string::npos) << label;
        EXPECT_TRUE(fresh_host.session_.disconnects.empty()) << label;
        // Five is the length of both log-off sequences, plain and forced; their exact lines are
        // compared in the button test above.
        EXPECT_EQ(fresh_host.session_.sent.size(), c.logs_off ? 5u : 0u) << label;
    }
}
