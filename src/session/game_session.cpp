/*
 * Runs the game connection from connect to close and turns what arrives on it into calls on the
 * window and panels. Received bytes go through the parser, which calls back with text, tags and
 * echo changes, while key/value events move the login state. When the socket closes, that state
 * and ended_by_player_ decide whether the reconnect policy is told of a network fault, a logoff, a
 * refusal or the player's own disconnect. A later tick then starts the next try through the same
 * start_connection that a connect by hand uses, and the authenticated status arms the automatic
 * login.
 */
#include "session/game_session.h"

#include <cstring>

#include "config/system_config.h"
#include "config/zconfig.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "session/disconnected_text.h"
#include "session/packet_handlers.h"
#include "session/session_settings.h"

namespace {

// The first word of a value: up to a blank, tab or line feed.
std::string first_word(const char* value) {
    // Null gives an empty string. So does a value that begins with a blank, since leading blanks
    // are not skipped.
    if (!value) return {};
    size_t length = strcspn(value, " \t\n");
    return std::string(value, length);
}

}  // namespace

// The window and panels are held by reference, so they must outlive the session.
kest_game_session::kest_game_session(kest_session_window& window, kest_session_panels& panels, std::string pin_path,
                                     kest_reconnect_policy::sources reconnect_sources)
    : window_(window), panels_(panels), pins_(std::move(pin_path)), reconnect_(std::move(reconnect_sources)) {}

kest_reconnect_policy::sources kest_game_session::default_reconnect_sources() {
    return {kest_time_ms, [] { return uniform(); }};
}

// ---- connecting and disconnecting ----

void kest_game_session::connect_to_server(int32_t port) {
    // Connecting by hand takes over from a reconnect.
    reconnect_.cancel();
    // has_socket() covers a running attempt as well as an open connection; is_connected() then
    // only picks the wording.
    if (connection_.has_socket()) {
        // One attempt at a time: a second "connect" must not disturb the running one.
        window_.begin_notice();
        window_.write_notice_text("\n");
        window_.write_notice_text(connection_.is_connected() ? "You are already connected to the server.\n"
                                                             : "A connection to the server is already in progress.\n");
        window_.refresh_main_display();
        return;
    }
    start_connection(port);
}

bool kest_game_session::start_connection(int32_t port) {
    panels_.reset_hint_buttons();
    window_.begin_notice();
    window_.write_notice_text("\n");
    window_.write_notice_text("Connecting to server...\n");
    // Stored before the fallback below, so a later call with 0 finds it: after a connect to port
    // 4000, the reconnect's start_connection(0) goes to 4000 again.
    if (port >= 1 && port <= 65535) last_port_ = port;
    if (port <= 0) port = last_port_ > 0 ? last_port_ : kest_game_port();
    // What the last connection left behind must go before the new one starts. A stale
    // ended_by_player_ would make a network fault look like the player's disconnect, and stale
    // sent flags would hold back the automatic login.
    ended_by_player_ = false;
    input_hidden_ = false;
    auto_login_ = sent_login_name_ = sent_login_password_ = false;
    login_.connection_started();
    // connect_to_server can ignore the false returned here because the display is already up to
    // date; tick_reconnect needs it to count a failed try.
    if (!connection_.start_rpc_connect(kest_game_host(), port)) {
        show_disconnected("Unable to look up address for game server.");
        window_.refresh_main_display();
        return false;
    }
    return true;
}

void kest_game_session::disconnect_from_server(const char* reason) {
    reconnect_.cancel();
    // An attempt that is still connecting ends too; the display follows from the socket's close report.
    if (connection_.is_connected() || connection_.is_connecting()) {
        // Set before the close, because the close report reads it in ending_of_closed_connection.
        // Otherwise a disconnect while logged in would pass for a network fault.
        ended_by_player_ = true;
        connection_.close_connection(reason);
        return;
    }
    show_disconnected(reason);
}

void kest_game_session::send_command(const char* text) {
    // Lines are noted in the not_logged_in and creating_character states, each with input_hidden_
    // so that a line typed at a hidden prompt can be told from a visible one. The automatic login
    // calls connection_.send_command directly and is therefore not noted again.
    int32_t state = window_.login_state();
    if (connection_.is_connected() && state != logged_in && state != logging_off)
        login_.note_line(text ? text : "", input_hidden_);
    connection_.send_command(text);
}

void kest_game_session::socket_update_start_connection_status(rpc_connection& holder, int32_t code) {
    if (debug_level >= 2) debug_printf("kest_mw::socket_update_start_connection_status() got status %d.\n", code);
    // Done for every status code, before the new server's text arrives, so that a sequence cut off
    // by an earlier close does not run into it.
    parser_.reset();
    switch (code) {
    case status_failed:
        // Only the notice is written here; connection_closed brings the disconnected display and,
        // for a reconnect's try, counts the failure.
        window_.write_notice_text("Unable to connect to remote server.\n");
        window_.write_notice_text("Please check your network connection.\n");
        window_.refresh_main_display();
        if (debug_level >= 2) debug_printf("connect status failed\n");
        break;
    case status_tls_up:
        if (debug_level >= 2) debug_printf("connect status success\n");
        break;
    case status_authenticated:
        if (debug_level >= 2) debug_printf("connect status auth success\n");
        // start_connection cleared auto_login_, so it becomes true only for a reconnect's try with
        // a login held. Any other connection leaves the player to answer the prompts.
        if (reconnect_.attempt_running()) {
            reconnect_.connected();
            auto_login_ = login_.has_login();
        }
        holder.send_version_info();
        window_.refresh_main_display();
        window_.select_history_list("connected");
        break;
    default: break;
    }
}

void kest_game_session::connection_closed(const char* reason) {
    // This and the next line must come before show_disconnected, which sets not_logged_in: read
    // afterwards, the loss of a logged-in connection would come out as login_refused.
    kest_reconnect_policy::ending how = ending_of_closed_connection();
    bool was_reconnect_try = reconnect_.attempt_running();
    auto_login_ = false;
    show_disconnected(reason);
    // A try that closed before it was authenticated counts as one more failed attempt, however it
    // ended.
    if (was_reconnect_try) {
        reconnect_attempt_failed();
        return;
    }
    // Asked before the policy hears of the loss, so with the setting off nothing is scheduled or
    // announced.
    if (!ZConfig::instance().get_auto_reconnect()) return;
    if (reconnect_.connection_lost(how)) announce_reconnect();
}

// Read before the disconnected display resets the login state.
kest_reconnect_policy::ending kest_game_session::ending_of_closed_connection() const {
    using ending = kest_reconnect_policy::ending;
    // Goes first because it outranks the login state, which is still logged_in when the player
    // disconnects during play.
    if (ended_by_player_) return ending::player_disconnect;
    switch (window_.login_state()) {
    case logged_in: return ending::network_fault;
    case logging_off: return ending::server_logoff;
    // Covers not_logged_in and creating_character: the connection ended before the login was
    // complete.
    default: return ending::login_refused;
    }
}

void kest_game_session::reconnect_attempt_failed() {
    // Reached from connection_closed when a try's socket closes and from tick_reconnect when a try
    // cannot start. True means another try is scheduled, which is announced; false means the
    // attempts are used up.
    if (reconnect_.attempt_failed()) {
        announce_reconnect();
        return;
    }
    kest_string_buffer text;
    text.append_printf("Unable to reconnect after %d attempts.\n", kest_reconnect_policy::max_attempts);
    window_.begin_notice();
    window_.write_notice_text(text.text());
    window_.refresh_main_display();
}

void kest_game_session::announce_reconnect() {
    std::string text = reconnect_.announcement();
    if (debug_level >= 2) debug_printf("kest_game_session: %s\n", text.c_str());
    window_.begin_notice();
    window_.write_notice_text((text + "\n").c_str());
    window_.refresh_main_display();
}

void kest_game_session::tick_reconnect() {
    // Switched off while a try waits: nothing more is tried.
    if (reconnect_.pending() && !ZConfig::instance().get_auto_reconnect()) reconnect_.cancel();
    if (!reconnect_.take_due_attempt()) return;
    // Port 0 goes back to the port used last. A try that could not start is counted as failed
    // here; one that started and then failed is counted in connection_closed.
    if (!start_connection(0)) reconnect_attempt_failed();
}

void kest_game_session::cancel_reconnect() {
    // With no reconnect waiting or running, nothing is changed and no notice is written.
    if (!reconnect_.active()) return;
    // Read before cancel(), which ends the very state it asks about.
    bool running = reconnect_.attempt_running();
    reconnect_.cancel();
    if (debug_level >= 2) debug_printf("kest_game_session: reconnect cancelled\n");
    if (running && connection_.has_socket()) {
        // The close report then yields player_disconnect, so closing the running try does not set
        // off a new reconnect.
        ended_by_player_ = true;
        connection_.close_connection("Reconnecting cancelled.");
    }
    window_.begin_notice();
    window_.write_notice_text("Reconnecting cancelled.\n");
    window_.refresh_main_display();
}

void kest_game_session::show_disconnected(const char* reason) {
    if (debug_level >= 2) debug_printf("kest_mw::show_disconnected() - reason '%s'\n", reason ? reason : "");
    window_.select_history_list("disconnected");
    window_.set_login_state(not_logged_in);
    window_.set_editor_pushthrough(false);
    // A connection that ended at the password prompt must not leave the player typing blind.
    window_.set_hidden_input(false);
    input_hidden_ = false;

    window_.set_title("Ormhold");
    panels_.apply_automap_visibility();

    panels_.enable_fkey_buttons(false);
    panels_.reset_status_bar();
    panels_.reset_status_display();
    panels_.clear_group_display();

    write_disconnected_text(window_, reason ? reason : "");

    panels_.enable_direction_buttons(false);
    // The disconnected hints go in after the reset, which would otherwise remove them again.
    panels_.reset_hint_buttons();
    panels_.show_disconnected_hints();
    panels_.reset_automap();
    panels_.destroy_all_popups();
    panels_.stop_all_audio();

    window_.layout_now();
}

void kest_game_session::show_lag() {
    window_.write_notice_text("\n");
    // The figures are printed only when get_latency() returns true; a connection that has none yet
    // gets a notice instead of zeros.
    int32_t observed = 0, observed_average = 0, peer = 0, peer_average = 0;
    if (!connection_.is_connected()) {
        window_.write_notice_text("Sorry, you're not connected to any server.\n");
    } else if (connection_.get_latency(&observed, &observed_average, &peer, &peer_average)) {
        kest_string_buffer text;
        text.append_printf("Observed latency: %7d ms     Recent average: %7d ms\n", observed, observed_average);
        text.append_printf("Peer latency:     %7d ms     Recent average: %7d ms\n", peer, peer_average);
        window_.write_notice_text(text.text());
    } else {
        window_.write_notice_text("Sorry, connection latency data not yet available.\n");
    }
    window_.refresh_main_display();
}

// ---- tags ----

void kest_game_session::process_tagged_data(const char* tag, const char* data, int32_t length) {
    if (!tag) return;
    // With null turned into an empty text, the branches below need no check of their own. Only
    // "map" uses length; the other tags pass data on as a plain string.
    if (!data) data = "";
    if (strcmp(tag, "map") == 0) {
        panels_.queue_map_data(data, length);
    } else if (strcmp(tag, "group") == 0) {
        panels_.update_group_members(data);
    } else if (strcmp(tag, "append") == 0) {
        // The flag is false for "append" and true for "divert", and "unappend" and "undivert" must
        // pass the same value to end the output they belong to.
        select_popup_output(data, false);
    } else if (strcmp(tag, "divert") == 0) {
        select_popup_output(data, true);
    } else if (strcmp(tag, "unappend") == 0) {
        window_.end_popup_output(false);
    } else if (strcmp(tag, "undivert") == 0) {
        window_.end_popup_output(true);
    } else if (debug_level >= 2) {
        debug_printf("Warning in kest_mw::process_tagged_data(), no handler for tag '%s'.\n", tag);
    }
}

void kest_game_session::select_popup_output(const char* name, bool divert) {
    if (window_.select_popup_output(name, divert)) return;
    // Comes before the notice so that it does not take on the colours of the game text in front of
    // it.
    window_.reset_colors();
    window_.write_notice_text("\n");
    window_.write_notice_text("Sorry, no popup window by that name has been defined.\n");
    window_.write_notice_text("\n");
    window_.refresh_main_display();
}

// ---- key/value events ----

void kest_game_session::process_rx_kv_pair(const char* key, const char* value, int32_t number) {
    // Keys are matched exactly, and an unknown one is only logged. number matters to "dirs" and
    // "walkfail" alone; the other keys ignore it.
    if (!key) return;
    if (strcmp(key, "login") == 0) {
        process_login(value);
    } else if (strcmp(key, "dirs") == 0) {
        process_dirs(value, number);
    } else if (strcmp(key, "event") == 0) {
        process_event(value);
    } else if (strcmp(key, "uuid") == 0) {
        client_system_config().set_uuid(value);
    } else if (strcmp(key, "areaname") == 0) {
        panels_.show_area_name(value ? value : "");
    } else if (strcmp(key, "walkfail") == 0) {
        panels_.show_walk_fail(number);
    } else if (strcmp(key, "combat") == 0) {
        panels_.set_combat(true);
    } else if (strcmp(key, "ncombat") == 0) {
        panels_.set_combat(false);
        // The enemy display goes with the fight, without waiting for an "enemyhp" message with an
        // empty name.
        panels_.clear_enemy();
    } else if (strcmp(key, "bclear") == 0) {
        panels_.clear_hints();
    } else if (strcmp(key, "config") == 0) {
        window_.config_cmd_process(value);
    } else if (debug_level >= 2) {
        debug_printf("Warning in kest_mw::process_rx_kv_pair(), no handler for key '%s', value '%s'.\n", key,
                     value ? value : "");
    }
}

void kest_game_session::process_login(const char* value) {
    // A login without a value still completes; only the title and the switch of configuration are
    // left out.
    if (value) {
        std::string name = first_word(value);
        kest_string_buffer title;
        title.append("Ormhold - Player ").append(name.c_str());
        window_.set_title(title.text());
        // Only a name that is safe as a file name switches the configuration (checked there).
        ZConfig::instance().activate_session_config(name.c_str());
    }
    // From this state on send_command stops noting lines, and a lost connection counts as a
    // network fault. The settings read below must come after activate_session_config, so that they
    // are taken from the player's own configuration.
    window_.set_login_state(logged_in);
    login_.login_completed();
    // If the password was not asked for during the login, a hidden prompt later in the game would
    // otherwise be answered with it.
    auto_login_ = false;
    window_.select_history_list("logged_in");
    window_.set_editor_pushthrough(ZConfig::instance().get_cmd_pushthrough() != 0);
    panels_.apply_automap_visibility();
    panels_.enable_fkey_buttons(true);
    panels_.show_status_panels_from_config();
    window_.set_hidden_input(false);
    input_hidden_ = false;
    window_.mark_layout_dirty();
}

void kest_game_session::process_dirs(const char* value, int32_t mask) {
    // The event has two forms. Without a value, number is the mask of exits and the buttons are
    // switched on as well; with one, the word "on" or "off" switches the buttons and the mask is
    // ignored.
    if (!value) {
        panels_.enable_direction_buttons(true);
        panels_.set_exits(mask);
        panels_.set_automap_exits(mask);
        return;
    }
    std::string word = first_word(value);
    if (word == "on") {
        panels_.enable_direction_buttons(true);
    } else if (word == "off") {
        panels_.enable_direction_buttons(false);
    } else if (debug_level >= 2) {
        debug_printf("Warning in kest_mw::process_tagged_data(), bad dirs string '%s'.\n", value);
    }
}

void kest_game_session::process_event(const char* value) {
    // "colorflash" carries arguments, so only its first word is compared; "newcreate" and "logoff"
    // must be the whole value. With flashes switched off the event is dropped without a warning.
    if (value && first_word(value) == "colorflash") {
        if (ZConfig::instance().get_colorflash_enable()) {
            const char* arguments = next_arg(value);
            window_.color_flash(arguments ? arguments : "");
        }
    } else if (value && strcmp(value, "newcreate") == 0) {
        window_.set_login_state(creating_character);
    } else if (value && strcmp(value, "logoff") == 0) {
        // Makes the close that follows count as server_logoff instead of a network fault.
        window_.set_login_state(logging_off);
    } else if (debug_level >= 2) {
        debug_printf("Warning in kest_mw::process_tagged_data(), got unhandled event '%s'.\n", value ? value : "");
    }
}

// ---- the login of a reconnect ----

void kest_game_session::parser_text(const char* text, int32_t length) {
    window_.write_output_text(text, length);
    // The server greets: its login dialogue has begun.
    if (auto_login_ && !sent_login_name_) {
        // Text arrives in many calls; the flag lets only the first one send the name.
        sent_login_name_ = true;
        connection_.send_command(login_.name().c_str());
    }
}

void kest_game_session::parser_echo(bool visible) {
    window_.set_hidden_input(!visible);
    input_hidden_ = !visible;
    // Only the first hidden prompt after the name is answered. If the server asks again, the
    // player has to type the password, so a refused one is not sent over and over.
    if (!visible && auto_login_ && sent_login_name_ && !sent_login_password_) {
        sent_login_password_ = true;
        connection_.send_command(login_.password().c_str());
    }
}

void kest_game_session::register_packet_handlers(rpc_socket& socket) { register_client_packet_handlers(socket); }
