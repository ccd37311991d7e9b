// One music message of the server's (service "music"), as the soundpack
// carries it out: which channel, which operation, and the values the
// operations use.
#pragma once

#include <cstdint>
#include <string>

// The operation values of the message; others are refused as unimplemented.
enum class kest_music_op : int32_t {
    invalid = 0,
    channel_create = 1,
    channel_delete = 2,
    configure = 3,
    set_fadein = 4,
    set_fadeout = 5,
    set_loop = 6,
    soft_start_playout = 10,
    hard_start_playout = 11,
    soft_suspend = 15,
    hard_suspend = 16,
    soft_unsuspend = 20,
    hard_unsuspend = 21,
    soft_stop = 25,
    hard_stop = 26,
};

struct kest_music_playout_request {
    std::string channel_name;  // required for every operation
    int32_t op = 0;            // a kest_music_op value, or anything the server sent
    int32_t fadein = 0;        // milliseconds
    int32_t fadeout = 0;       // milliseconds
    int32_t loop = 0;          // non-zero: loop
    // Soft start: a soundpack name ("music/town"); hard start: a file in a
    // soundpack folder of the root ("soundpack/music/town.ogg").
    std::string filename;
};
