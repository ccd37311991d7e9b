// The interpreter of the game's two colour markups, fed bytes:
//   ANSI text: ESC [ digits m  (one code per sequence; the digits are read as
//              hexadecimal, so "31" is 0x31 = 49), and ESC c (reset);
//   tilde text: ~R ~G ~Y ~B ~P ~C ~W colours, ~H bright, ~F dim, ~O default, ~~ a tilde.
// It knows nothing of colours or windows: it hands printable text and
// attribute codes to its client. Its state persists between calls, so a
// sequence split over two calls is understood.
#pragma once

#include <cstdint>

class kest_ansi_parser_client {
public:
    virtual ~kest_ansi_parser_client() = default;
    // A run of printable text (tabs and line feeds included; never empty).
    virtual void parser_text(const char* text, int32_t length) = 0;
    // Right after a run that ended with a line feed.
    virtual void parser_line_end() = 0;
    // One attribute or colour code, with the values of the "m" sequence
    // (0 default, 1 bright, 2 dim, 5 blink, 7 reverse, 0x22 normal, 49..55 colours,
    // anything else is reported as bad by the client).
    virtual void parser_m_code(int32_t value) = 0;
    // ESC c: reset the colours and scroll old text out of view.
    virtual void parser_reset() = 0;
};

class kest_ansi_parser {
public:
    // Text is collected and handed over at each line feed, escape start, every
    // collection_capacity bytes and at the end of each call.
    static constexpr int32_t collection_capacity = 1024;

    explicit kest_ansi_parser(kest_ansi_parser_client& client) : client_(client) {}

    // Bytes, not characters; bytes 128..255 are shown as ".", DEL and other
    // control bytes (carriage return included) are dropped.
    void feed_ansi(const char* text, int32_t length);
    void feed_tilde(const char* text, int32_t length);

private:
    enum class mode { text, escape };

    void hand_over();
    void append(char c);
    void append_run(const char* text, int32_t length);
    static int32_t plain_run(const unsigned char* text, int32_t length, int32_t last_printable);
    // Handles one byte of text mode common to both markups (everything but the escape byte).
    void text_byte(unsigned char c, int32_t last_printable);
    void ansi_escape_byte(unsigned char c);
    void tilde_escape_byte(unsigned char c);

    kest_ansi_parser_client& client_;
    mode mode_ = mode::text;
    bool bracket_ = false;
    // Unsigned so that a long digit string wraps instead of overflowing.
    uint32_t accumulator_ = 0;
    char collected_[collection_capacity];
    int32_t collected_length_ = 0;
};
