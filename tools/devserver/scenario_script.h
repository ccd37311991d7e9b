// Scenario scripts: a connection plays a fixed sequence instead of the world,
// so a test can make the server say exactly what it needs and check what the
// client answered. One step per line:
//
//   # a comment; empty lines are ignored
//   send SERVICE FIELD=VALUE ...   send one message (fields as in message_schema)
//   text VALUE                     shorthand for: send text_block text=VALUE
//   wait_command TEXT              wait until the client sends this line (a
//                                  "text_block"; its line end is not part of TEXT).
//                                  TEXT is the rest of the line or a quoted string.
//   wait_message SERVICE           wait until the client sends anything on SERVICE
//   sleep MS                       pause
//   pings off | pings on           stop / resume answering the client's "rpc/ping"
//   timeout MS                     limit of the following waits (default 30000);
//                                  a wait that runs out fails the script
//   close                          close the connection
//   flood FILE [CHUNK]             send the file's bytes as "text_block" packets of
//                                  at most CHUNK bytes (default 4096), each cut after
//                                  its last line end where it has one, then an
//                                  "rpc/ping" request; the step ends when the client
//                                  answers it (the client answers only after handling
//                                  everything before it) and the time from the first
//                                  packet to the answer is reported and recorded.
//                                  FILE is a word or a quoted string; a relative FILE
//                                  is found next to the script. The file is read
//                                  when the script is loaded.
//   soak COUNT [BATCH]             send COUNT mixed messages (soak_messages.h: game
//                                  text, map texts, channel messages, vitals, sounds
//                                  and more), BATCH at a time (default 1000), each
//                                  batch followed by an "rpc/ping" request whose
//                                  answer starts the next; progress is reported
//                                  every 10,000 messages. The step's timeout
//                                  limits each batch.
//   fault corrupt|reset|stall      a network fault: a text frame with a bad
//                                  checksum; half a frame then a TCP reset;
//                                  half a frame then silence (pings unanswered)
//
// VALUE is a quoted string with the escapes \n \r \t \e \\ \" \xHH (any byte),
// an integer (decimal or 0x hex, may be negative), a list [1,2,3] for list
// fields, a symbolic name where the field has them (music op=HARD_STOP), or
// a bare word for text fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"

enum class scenario_op { send, wait_command, wait_message, sleep, pings, timeout, close, flood, fault, soak };

enum class scenario_fault { corrupt, reset, stall };

struct scenario_step {
    scenario_op op = scenario_op::send;
    devserver_message message;   // send
    std::string text;            // wait_command: the line; wait_message: the service; flood: the file
    int64_t number = 0;          // sleep, timeout: milliseconds; pings: 1 on, 0 off; flood: chunk bytes;
                                 // fault: scenario_fault; soak: messages
    int64_t batch = 0;           // soak: messages per batch
    std::string data;            // flood: the file's bytes
    int32_t line = 0;            // line number in the script, for reports
};

struct scenario_script {
    std::vector<scenario_step> steps;
};

// The chunk of a flood step without CHUNK, and the largest allowed (bytes).
constexpr int64_t default_flood_chunk = 4096;
constexpr int64_t max_flood_chunk = 65536;
// Messages of a soak batch without BATCH, and the most a soak step sends.
constexpr int64_t default_soak_batch = 1000;
constexpr int64_t max_soak_messages = 1000000000;

// Parses a whole script. On failure returns false with "line N: reason" in
// error. Relative flood files are read from base_dir (the working directory when empty).
bool parse_scenario_script(std::string_view source, scenario_script* out, std::string* error,
                           const std::string& base_dir = "");
// Reads and parses a file; a file that cannot be read is an error as well.
bool load_scenario_script(const std::string& path, scenario_script* out, std::string* error);
