// Where the world's output goes: one call per message for one player, and a
// request to end a player's connection. The network side turns these into
// packets; tests collect them.
#pragma once

#include <cstdint>

#include "message.h"

class world_output {
public:
    virtual ~world_output() = default;
    virtual void send(int32_t player, const devserver_message& message) = 0;
    // Ends the connection once everything sent before has gone out.
    virtual void close(int32_t player) = 0;
};
