// The client's receive handlers: one packet handler per service the server
// sends, each turning its message into a call on the game session or its
// panels. They reach the session through the RPC socket they belong to, so a
// socket whose window has gone handles nothing.
#pragma once

#include "rpc/rpc_channel_interface.h"
#include "session/rpc_connection.h"

class kest_game_session;

// A packet handler for messages of type T on one service of one socket.
template <class T>
class zc_rpc_receive_handler : public kest_rpc_channel_packet_handler<T> {
public:
    zc_rpc_receive_handler(const char* service_name, rpc_socket& socket)
        : kest_rpc_channel_packet_handler<T>(service_name), socket_(socket) {}

    void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo&, T& message) override {
        if (kest_game_session* session = socket_.session()) receive(*session, message);
    }

protected:
    virtual void receive(kest_game_session& session, T& message) = 0;

private:
    rpc_socket& socket_;
};

// Registers every handler on the socket's channel interface, in the order of
// the service table: text_block, kvp, skystate, popup_window_create, hint,
// fkey, hpbar, xp2l, enemyhp, iconbar, sound, music, channelsend,
// room_terrain_metadata.
void register_client_packet_handlers(rpc_socket& socket);
