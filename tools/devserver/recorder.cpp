#include "recorder.h"

#include "message_schema.h"

namespace {

// Length of a valid UTF-8 sequence at the start of s, or 0.
size_t utf8_sequence(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xc0) != 0x80) return 0;
    if (n == 3 && c == 0xe0 && b(1) < 0xa0) return 0;  // overlong
    if (n == 3 && c == 0xed && b(1) >= 0xa0) return 0;  // surrogate
    if (n == 4 && c == 0xf0 && b(1) < 0x90) return 0;   // overlong
    if (n == 4 && c == 0xf4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return n;
}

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
        else if ((n = utf8_sequence(s)) > 0) out.append(s.substr(0, n));
        else {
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
                        const devserver_message& message, bool hidden) {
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
    line += '}';
    return line;
}

message_recorder::~message_recorder() {
    if (file_) fclose(file_);
}

bool message_recorder::open(const std::string& path) {
    if (file_) fclose(file_);
    file_ = fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void message_recorder::record(int32_t connection, int32_t message_type, std::string_view proto_name,
                              const devserver_message& message, bool hidden) {
    if (!file_) return;
    std::string line = record_line(connection, message_type, proto_name, message, hidden);
    line += '\n';
    fwrite(line.data(), 1, line.size(), file_);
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
        if (iac_state_ == 0) {
            if (c == 255) iac_state_ = 1;
        } else if (iac_state_ == 1) {
            command_ = c;
            iac_state_ = (c >= 251 && c <= 254) ? 2 : 0;
        } else {
            if (c == 1 && command_ == 254) hidden_ = true;   // DONT ECHO
            if (c == 1 && command_ == 253) hidden_ = false;  // DO ECHO
            iac_state_ = 0;
        }
    }
}
