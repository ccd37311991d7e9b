/*
 * Connects the server's named messages to the session. Each handler class receives one message
 * type and passes its fields on, and register_client_packet_handlers creates the handlers under
 * their service names. Game text and key/value events go through kest_game_session, which parses
 * them and keeps the login state; the other messages go straight to the panels, and channel
 * messages may also reach the main display. The handlers add no fields of their own, so what
 * outlasts a message is kept by the session or the panels.
 */
#include "session/packet_handlers.h"

#include <string>
#include <vector>

#include "config/zconfig.h"
#include "core/debug_log.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/proto/kest_soundpack_rpc.pb.h"
#include "rpc/proto/zclient_rpc.pb.h"
#include "session/game_session.h"

namespace {

// The experience bar draws at most this many progress marks.
constexpr int max_exp_values = 8;

// Copies a repeated protobuf field of any element type that converts to uint32_t, so that the
// panels are given plain vectors.
template <class T>
std::vector<uint32_t> list_of(const T& repeated) {
    return std::vector<uint32_t>(repeated.begin(), repeated.end());
}

}  // namespace

// Inherits the base constructors, as the other handlers do, so registration can pass the service
// name and the socket without any code here.
class zcl_rpc_receive_text_command : public zc_rpc_receive_handler<kest_client_rpc::text_block> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, kest_client_rpc::text_block& m) override {
        const std::string& text = m.text();
        // Passed with its length, since a zero byte inside the text would end a C string early.
        session.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    }
};

class zcl_rpc_receive_kv_pair : public zc_rpc_receive_handler<kest_client_rpc::generic_kv_event> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, kest_client_rpc::generic_kv_event& m) override {
        // An unset protobuf string reads as empty, so this catches a missing key as well as an
        // empty one.
        if (m.key().empty()) {
            if (debug_level >= 1) debug_printf("zcl_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n");
            return;
        }
        // The empty value must become null because process_dirs tells its two forms apart by it:
        // "dirs" with no kvalue and int_value 5 sets the exits from mask 5, while an empty string
        // would be logged as a bad word.
        session.process_rx_kv_pair(m.key().c_str(), m.kvalue().empty() ? nullptr : m.kvalue().c_str(), m.int_value());
    }
};

class zcl_rpc_receive_skystate : public zc_rpc_receive_handler<zclient_rpc::sky_and_time> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::sky_and_time& m) override {
        session.panels().set_sky_and_time(m.printed_time_of_day_string(), m.outdoors(), m.sky_visible(), m.overcast(),
                                          m.sky_value_4(), m.minute_of_day());
    }
};

// The window has to be created before an "append" or "divert" tag names it; otherwise
// kest_game_session::select_popup_output writes its notice instead.
class zcl_rpc_receive_popup_window_create : public zc_rpc_receive_handler<zclient_rpc::popup_window> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::popup_window& m) override {
        session.panels().create_popup_window(m.name(), m.display_name(), m.width(), m.height(), m.command(), m.options());
    }
};

class zcl_rpc_receive_hint_button_data : public zc_rpc_receive_handler<zclient_rpc::button_configuration> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::button_configuration& m) override {
        // kest_game_session resets these buttons when a connection starts and when it ends, so
        // they have to be sent again after a reconnect.
        session.panels().setup_hint_button(m.button_number(), m.display_string(), m.action_string(), m.tt_string());
    }
};

// Takes the same message type as the hint handler; the service name alone decides which set of
// buttons a message fills.
class zcl_rpc_receive_fkey_data : public zc_rpc_receive_handler<zclient_rpc::button_configuration> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::button_configuration& m) override {
        session.panels().setup_fkey_button(m.button_number(), m.display_string(), m.action_string(), m.tt_string());
    }
};

class zcl_rpc_receive_hpbar_data : public zc_rpc_receive_handler<zclient_rpc::hpbar_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::hpbar_data& m) override {
        // A field the server left out arrives as its protobuf default, not as "unchanged", so a
        // message has to carry all six figures.
        session.panels().set_vitals(m.hp(), m.max_hp(), m.mana(), m.max_mana(), m.move(), m.max_move());
    }
};

class zcl_rpc_receive_xp2l_data : public zc_rpc_receive_handler<zclient_rpc::exp_to_level> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::exp_to_level& m) override {
        if (debug_level >= 2) debug_printf("kest_mw::process_rx_xp2l()\n");
        std::vector<uint32_t> progress = list_of(m.progress());
        // Keeps the first marks and drops the rest: 11 become 8, while a list of 3 stays at 3 and
        // is not padded.
        if (progress.size() > max_exp_values) progress.resize(max_exp_values);
        session.panels().set_exp_values(progress);
    }
};

class zcl_rpc_receive_enemy_hp_data : public zc_rpc_receive_handler<zclient_rpc::enemy_hp_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::enemy_hp_data& m) override {
        // An empty name is the signal that there is no enemy; the percentage is then ignored.
        if (m.enemy_name().empty())
            session.panels().clear_enemy();
        else
            session.panels().set_enemy(m.enemy_name(), m.enemy_hp_percent());
    }
};

class zcl_rpc_receive_icon_bar_data : public zc_rpc_receive_handler<zclient_rpc::icon_bar_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::icon_bar_data& m) override {
        session.panels().set_status_icons(m.icon_1(), m.icon_2(), m.icon_3(), m.icon_4(), m.icon_5());
    }
};

class zcl_rpc_receive_audio_playout_data : public zc_rpc_receive_handler<kest_client_rpc::audio_playout_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, kest_client_rpc::audio_playout_data& m) override {
        // The setting is read for each message, so a change applies from the next clip on. A
        // message without a file name is skipped.
        if (ZConfig::instance().get_system_audio_enable() && !m.short_clip_filename().empty())
            session.panels().play_sound(m.short_clip_filename());
    }
};

class zcl_rpc_receive_music_playout_data : public zc_rpc_receive_handler<kest_soundpack_rpc::music_playout_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, kest_soundpack_rpc::music_playout_data& m) override {
        std::string reason;
        // The operation itself stands in the condition and must stay in front of the debug test:
        // with the two swapped, no music command would be carried out at debug level 0.
        if (!session.panels().music_operation(m.channel_name(), m.op(), m.fadein(), m.fadeout(), m.loop(), m.filename(),
                                              &reason) &&
            debug_level >= 1)
            debug_printf("Error in kest_mw::process_rx_music_playout_data(), failure reason '%s'.\n", reason.c_str());
    }
};

class zcl_rpc_receive_channel_send_data : public zc_rpc_receive_handler<kest_client_rpc::channel_send_data> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, kest_client_rpc::channel_send_data& m) override {
        session.panels().channel_send(m.channel_name(), m.sent_message());
        const ZConfig& config = ZConfig::instance();
        // The panels have the message in any case; this decides on a second copy in the main
        // display. With the channel window off it is always written there, and with the window on
        // only when duplicates are wanted.
        if (config.get_channel_window_enable() && !config.get_channel_window_dupe()) return;
        // Puts the message on a line of its own, whatever text came before it.
        session.window().display_tilde_text_main("\n", 1);
        session.window().display_tilde_text_main(m.sent_message().data(), static_cast<int32_t>(m.sent_message().size()));
        session.window().refresh_main_display();
    }
};

class zcl_rpc_receive_room_terrain_metadata : public zc_rpc_receive_handler<zclient_rpc::room_terrain_metadata> {
    using zc_rpc_receive_handler::zc_rpc_receive_handler;
    void receive(kest_game_session& session, zclient_rpc::room_terrain_metadata& m) override {
        // The four lists are copied separately and at the length the server sent, with no limit
        // such as the experience marks have.
        session.panels().set_terrain_colors(list_of(m.terrain_color_1()), list_of(m.terrain_color_2()),
                                            list_of(m.terrain_color_3()), list_of(m.terrain_color_4()));
    }
};

void register_client_packet_handlers(rpc_socket& socket) {
    kest_rpc_channel_interface& channel = socket.channel_interface();
    // The name passed here selects the handler. Since "hint" and "fkey" share a message type,
    // swapping their names would compile and fill the wrong buttons. The new objects are handed to
    // the channel and neither kept nor deleted here. A further service needs both a handler class
    // and a line in this list.
    channel.register_packet_handler(new zcl_rpc_receive_text_command("text_block", socket));
    channel.register_packet_handler(new zcl_rpc_receive_kv_pair("kvp", socket));
    channel.register_packet_handler(new zcl_rpc_receive_skystate("skystate", socket));
    channel.register_packet_handler(new zcl_rpc_receive_popup_window_create("popup_window_create", socket));
    channel.register_packet_handler(new zcl_rpc_receive_hint_button_data("hint", socket));
    channel.register_packet_handler(new zcl_rpc_receive_fkey_data("fkey", socket));
    channel.register_packet_handler(new zcl_rpc_receive_hpbar_data("hpbar", socket));
    channel.register_packet_handler(new zcl_rpc_receive_xp2l_data("xp2l", socket));
    channel.register_packet_handler(new zcl_rpc_receive_enemy_hp_data("enemyhp", socket));
    channel.register_packet_handler(new zcl_rpc_receive_icon_bar_data("iconbar", socket));
    channel.register_packet_handler(new zcl_rpc_receive_audio_playout_data("sound", socket));
    channel.register_packet_handler(new zcl_rpc_receive_music_playout_data("music", socket));
    channel.register_packet_handler(new zcl_rpc_receive_channel_send_data("channelsend", socket));
    channel.register_packet_handler(new zcl_rpc_receive_room_terrain_metadata("room_terrain_metadata", socket));
}
