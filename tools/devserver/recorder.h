// The --record file: one JSON object per line for every message a client
// sent, written and flushed as it arrives, for example
//   {"connection":1,"service":"text_block","message_type":"packet","proto_name":"kest_client_rpc.text_block","fields":{"text":"look\n"}}
// Fields appear in field-number order, only when set (as protobuf sends
// them). Text is JSON-escaped; bytes that are not valid UTF-8 are written as
// \u00XX. A line typed while the client hides input (after IAC DONT ECHO,
// until IAC DO ECHO or the "login" event) is a password: its characters are
// written as "*" and the object gets "hidden":true.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "message.h"

// "packet", "transaction_request", ... for a frameinfo message_type value.
const char* message_type_name(int32_t message_type);
// A JSON string literal, quotes included.
std::string json_string(std::string_view bytes);
// The record line for one message (without the line end). A message whose
// type the server does not know (decoded false) is written with empty fields,
// "undecoded":true and its payload length.
std::string record_line(int32_t connection, int32_t message_type, std::string_view proto_name,
                        const devserver_message& message, bool hidden, bool decoded = true,
                        uint32_t payload_length = 0);

class message_recorder {
public:
    message_recorder() = default;
    ~message_recorder();
    message_recorder(const message_recorder&) = delete;
    message_recorder& operator=(const message_recorder&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    void record(int32_t connection, int32_t message_type, std::string_view proto_name,
                const devserver_message& message, bool hidden, bool decoded = true, uint32_t payload_length = 0);
    // The outcome of a script's flood step:
    //   {"connection":1,"flood":{"bytes":20971520,"packets":5200,"answered":true,"ms":1834}}
    // ms: from the first packet to the answer of the ping that followed the last.
    void record_flood(int32_t connection, uint64_t bytes, uint64_t packets, bool answered, int64_t ms);

private:
    FILE* file_ = nullptr;
};

// Follows what the server sends to learn whether the client is hiding its
// input, so the recorder can mask passwords.
class echo_tracker {
public:
    void server_sent(const devserver_message& message);
    bool hidden() const { return hidden_; }

private:
    bool hidden_ = false;
    int32_t iac_state_ = 0;  // bytes of an IAC sequence seen so far (may span messages)
    uint8_t command_ = 0;
};
