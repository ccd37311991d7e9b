// telnet_protocol_parser: splits the game text of "text_block" messages into
// plain text, in-band tags, echo control and bells.
//
// The in-band language:
//   ";;"                          a literal ";"
//   ";t" name ";"                 a tag with empty data
//   ";s" name ";" data ";e" name ";"  a tag with data (no ";" inside; "\r" dropped)
//   ";" any other byte            both bytes stay text (logged at debug level 2)
//   255 254 1 / 255 253 1         IAC DONT ECHO (password mode) / IAC DO ECHO
//   255 251..254 x                other negotiations: ignored
//   255 x                         both bytes dropped
//   7                             bell; 0 dropped
// State is kept across calls, so a tag or a control sequence may be split over
// several messages. Plain text is handed on in runs of at most 10,000 bytes,
// always flushed before a call returns. Names are at most 63 characters and
// tag data at most 14,999 bytes; longer ones are dropped with a warning.
#pragma once

#include <cstdint>

// What the parser produces. Calls come in order, between batch_begin and batch_end.
class kest_telnet_parser_client {
public:
    virtual ~kest_telnet_parser_client() = default;
    // One text_block starts: displays clear their new-text flags.
    virtual void parser_batch_begin() = 0;
    // A run of plain text, 1 to 10,000 bytes (bytes, not characters).
    virtual void parser_text(const char* text, int32_t length) = 0;
    // A complete tag; data is nul-terminated, length in bytes (0 for ";t" tags).
    virtual void parser_tag(const char* name, const char* data, int32_t length) = 0;
    // IAC DO ECHO (true: typed text visible again) or IAC DONT ECHO (false: password mode).
    virtual void parser_echo(bool visible) = 0;
    virtual void parser_bell() = 0;
    // The text_block is done: displays that got text repaint once.
    virtual void parser_batch_end() = 0;
};

class telnet_protocol_parser {
public:
    static constexpr int32_t max_run = 10000;        // bytes per parser_text call
    static constexpr int32_t max_name = 63;          // characters of a tag name
    static constexpr int32_t max_tag_data = 14999;   // bytes of tag data

    explicit telnet_protocol_parser(kest_telnet_parser_client& client) : client_(client) {}

    // One text_block's bytes.
    void process_tagged_rx_text(const uint8_t* bytes, int32_t length);
    // Back to plain text with no tag, name or control sequence pending (a new connection).
    void reset();

private:
    enum class state { text, after_iac, option, tag, start_name, end_name, tag_data, simple_name };

    void text_byte(uint8_t byte);
    void tag_byte(uint8_t byte);
    // Adds a byte to a name; false (name forgotten, warning logged) when it grew too long.
    bool add_name_byte(char* name, int32_t& length, uint8_t byte, const char* kind);
    void tag_data_byte(uint8_t byte);
    void end_name_done();
    void append_text(char c);
    void append_run(const char* text, int32_t length);
    static int32_t plain_run(const uint8_t* bytes, int32_t length);
    void flush();
    void warn_semicolon();

    kest_telnet_parser_client& client_;
    state state_ = state::text;
    uint8_t iac_command_ = 0;
    char start_name_[max_name + 1] = {};
    int32_t start_length_ = 0;
    char end_name_[max_name + 1] = {};
    int32_t end_length_ = 0;
    bool end_pending_ = false;
    char data_[max_tag_data + 1] = {};
    int32_t data_length_ = 0;
    char run_[max_run];
    int32_t run_length_ = 0;
    // The message being parsed, for the semicolon warning.
    const uint8_t* message_ = nullptr;
    int32_t message_length_ = 0;
};
