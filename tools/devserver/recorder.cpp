/*
 * Turns client messages into single JSON lines in a file, and separately scans server output for
 * the telnet codes that switch input hiding on and off. The two halves share no state: the
 * tracker's result reaches the recorder only as the hidden argument, so the caller must feed it
 * each server message before recording the input that follows. record_line() builds the text
 * without touching the file; message_recorder adds the line end, writes and flushes, and does
 * nothing while no file is open.
 */
#include "recorder.h"

#include "message_schema.h"
#include "world_text.h"

namespace {

// Works per byte, so a two-byte UTF-8 character gives two stars. Line ends survive: "abc\r\n"
// becomes "***\r\n".
std::string masked(std::string_view text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\r') ? c : '*';
    return out;
}

}  // namespace

const char* message_type_name(int32_t message_type) {
    switch (message_type) {
    case 1: return "packet";
    case 2: return "transaction_request";
    case 3: return "transaction_response";
    case 4: return "transaction_error_response";
    default: return "bogus";
    }
}

std::string json_string(std::string_view s) {
    std::string out = "\"";
    while (!s.empty()) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the c < 0x20 test
        // below without this cast.
        auto c = static_cast<unsigned char>(s[0]);
        size_t n = 1;
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else if (c < 0x80) out += static_cast<char>(c);
        else if ((n = utf8_sequence_length(s)) > 0) out.append(s.substr(0, n));
        else {
            // The failed UTF-8 check left n at 0, and remove_prefix(0) would loop forever. One
            // byte is escaped and scanning resumes at the next.
            n = 1;
            char hex[8];
            snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        }
        s.remove_prefix(n);
    }
    out += '"';
    return out;
}

std::string record_line(int32_t connection, int32_t message_type, std::string_view proto_name,
                        const devserver_message& message, bool hidden, bool decoded, uint32_t payload_length) {
    // Both conditions are needed: while input is hidden, messages of other services are still
    // written as they are, without the "hidden" mark.
    bool mask = hidden && message.service == "text_block";
    std::string line = "{\"connection\":" + std::to_string(connection) + ",\"service\":" + json_string(message.service) +
                       ",\"message_type\":\"" + message_type_name(message_type) +
                       "\",\"proto_name\":" + json_string(proto_name) + ",\"fields\":{";
    bool first = true;
    for (const message_field& f : message.fields) {
        if (!first) line += ',';
        first = false;
        line += json_string(f.name) + ':';
        switch (f.kind) {
        case field_kind::integer: line += std::to_string(f.number); break;
        case field_kind::text: line += json_string(mask && f.name == "text" ? masked(f.text) : f.text); break;
        case field_kind::list: {
            line += '[';
            for (size_t i = 0; i < f.list.size(); ++i) line += (i ? "," : "") + std::to_string(f.list[i]);
            line += ']';
            break;
        }
        }
    }
    line += '}';
    if (mask) line += ",\"hidden\":true";
    if (!decoded) line += ",\"undecoded\":true,\"payload_length\":" + std::to_string(payload_length);
    line += '}';
    return line;
}

message_recorder::~message_recorder() {
    if (file_) fclose(file_);
}

bool message_recorder::open(const std::string& path) {
    // Reopening closes the earlier file. If fopen then fails, file_ is null and later records are
    // dropped silently.
    if (file_) fclose(file_);
    file_ = fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void message_recorder::record(int32_t connection, int32_t message_type, std::string_view proto_name,
                              const devserver_message& message, bool hidden, bool decoded, uint32_t payload_length) {
    if (!file_) return;
    std::string line = record_line(connection, message_type, proto_name, message, hidden, decoded, payload_length);
    line += '\n';
    fwrite(line.data(), 1, line.size(), file_);
    fflush(file_);
}

void message_recorder::record_flood(int32_t connection, uint64_t bytes, uint64_t packets, bool answered, int64_t ms) {
    if (!file_) return;
    fprintf(file_, "{\"connection\":%d,\"flood\":{\"bytes\":%llu,\"packets\":%llu,\"answered\":%s,\"ms\":%lld}}\n",
            connection, static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(packets),
            answered ? "true" : "false", static_cast<long long>(ms));
    fflush(file_);
}

void echo_tracker::server_sent(const devserver_message& message) {
    if (message.service == "kvp" && message.text("key") == "login") {
        hidden_ = false;
        return;
    }
    if (message.service != "text_block") return;
    for (char ch : message.text("text")) {
        auto c = static_cast<uint8_t>(ch);
        // Example: 255 254 1 takes the state 0, 1, 2 and back to 0 and sets hidden_. 255 251 1
        // takes the same path but changes nothing, since only commands 253 and 254 are acted on.
        if (iac_state_ == 0) {
            if (c == 255) iac_state_ = 1;
        } else if (iac_state_ == 1) {
            command_ = c;
            // 251 to 254 (WILL, WONT, DO, DONT) are followed by an option byte. Anything else ends
            // the sequence here, so an escaped 255 255 returns to plain text.
            iac_state_ = (c >= 251 && c <= 254) ? 2 : 0;
        } else {
            if (c == 1 && command_ == 254) hidden_ = true;   // DONT ECHO
            if (c == 1 && command_ == 253) hidden_ = false;  // DO ECHO
            iac_state_ = 0;
        }
    }
}
