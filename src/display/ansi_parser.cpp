/*
 * Splits a byte stream into printable runs and attribute codes for a client. Each feed function
 * copies a stretch of plain bytes in bulk, then deals singly with the byte that stopped it.
 * Collected text is handed over before a code is reported, so the client gets text and colour
 * changes in stream order. The mode, the bracket flag and the accumulator outlive a call, while
 * the text buffer is emptied at the end of each feed.
 */
#include "display/ansi_parser.h"

#include <array>

#include "core/append_run.h"
#include "core/debug_log.h"

namespace {

constexpr unsigned char escape_byte = 27;
constexpr unsigned char tilde_byte = '~';
constexpr unsigned char delete_byte = 127;

// Tilde code letters and the "m" values they stand for.
int32_t tilde_code_value(unsigned char c) {
    switch (c) {
    case 'B': return 52;
    case 'C': return 54;
    case 'F': return 2;
    case 'G': return 50;
    case 'H': return 1;
    case 'O': return 0;
    case 'P': return 53;
    case 'R': return 49;
    case 'W': return 55;
    case 'Y': return 51;
    default: return -1;
    }
}

}  // namespace

void kest_ansi_parser::hand_over() {
    // This check is what keeps parser_text from getting an empty run.
    if (collected_length_ == 0) return;
    int32_t length = collected_length_;
    collected_length_ = 0;
    client_.parser_text(collected_, length);
}

void kest_ansi_parser::append(char c) {
    collected_[collected_length_++] = c;
    // Handing over the moment the buffer fills leaves room for the next byte, so the write above
    // needs no check of its own.
    if (collected_length_ >= collection_capacity) hand_over();
}

// Bytes that are text as they are: tab and 28 up to last_printable (the escape
// byte 27 and DEL are below and above that range).
int32_t kest_ansi_parser::plain_run(const unsigned char* text, int32_t length, int32_t last_printable) {
    // Built once, on first use. The tilde gets bit 0 alone because it starts a code in tilde text.
    static const auto plain = [] {
        std::array<uint8_t, 256> table{};  // bit 0: plain in ANSI text, bit 1: plain in tilde text
        for (int c = 28; c <= 126; c++) table[c] = c == '~' ? 1 : 3;
        table['\t'] = 3;
        return table;
    }();
    // The limit only selects a table bit (126 the ANSI one, 125 the tilde one); it is not compared
    // with the bytes.
    uint8_t mask = last_printable >= 126 ? 1 : 2;
    int32_t n = 0;
    while (n < length && (plain[text[n]] & mask)) n++;
    return n;
}

void kest_ansi_parser::append_run(const char* text, int32_t length) {
    kest_append_run(collected_, collected_length_, collection_capacity, text, length, [this] { hand_over(); });
}

void kest_ansi_parser::text_byte(unsigned char c, int32_t last_printable) {
    if (c == '\n') {
        // The line feed must be the last byte of its run. If it fills the buffer, append has
        // already handed the run over and the next call does nothing, but the line end is still
        // reported.
        append('\n');
        hand_over();
        client_.parser_line_end();
    } else if (c == '\t' || (c >= 28 && static_cast<int32_t>(c) <= last_printable)) {
        append(static_cast<char>(c));
    } else if (c >= 128) {
        // One dot per byte, so a two-byte UTF-8 character shows as two dots.
        append('.');
    }
    // DEL and every other control byte, carriage return included, are dropped.
}

void kest_ansi_parser::feed_ansi(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (mode_ == mode::text) {
            int32_t n = plain_run(reinterpret_cast<const unsigned char*>(text) + i, length - i, 126);
            append_run(text + i, n);
            i += n;
            // The run used up the input, so there is no text[i] to read.
            if (i == length) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (mode_ == mode::escape) {
            ansi_escape_byte(c);
        } else if (c == escape_byte) {
            // Text before the escape belongs to the old colour and must reach the client before
            // the code does.
            hand_over();
            mode_ = mode::escape;
            bracket_ = false;
            accumulator_ = 0;
        } else if (c != delete_byte) {
            text_byte(c, 126);
        }
    }
    hand_over();
}

void kest_ansi_parser::ansi_escape_byte(unsigned char c) {
    if (!bracket_) {
        if (c == '[') {
            bracket_ = true;
            return;
        }
        // Whatever byte follows ESC here is consumed with it and not shown.
        mode_ = mode::text;
        if (c == 'c') {
            client_.parser_reset();
        } else if (debug_level >= 2) {
            debug_printf("process_nonbracket_ansi_code() - got unhandled code %d.\n", c);
        }
        return;
    }
    if (c >= '0' && c <= '9') {
        accumulator_ = accumulator_ * 16 + (c - '0');
        return;
    }
    mode_ = mode::text;
    if (c == 'm') {
        // Without digits the accumulator is still 0, so ESC[m reports the default code.
        client_.parser_m_code(static_cast<int32_t>(accumulator_));
    } else if (debug_level >= 2) {
        debug_printf("xdisplay_ansi_text() - ignoring unhandled ansi code %d.\n", c);
    }
}

void kest_ansi_parser::feed_tilde(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (mode_ == mode::text) {
            int32_t n = plain_run(reinterpret_cast<const unsigned char*>(text) + i, length - i, 125);
            append_run(text + i, n);
            i += n;
            if (i == length) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (mode_ == mode::escape) {
            tilde_escape_byte(c);
        } else if (c == tilde_byte) {
            hand_over();
            mode_ = mode::escape;
        } else if (c != delete_byte) {
            text_byte(c, 125);
        }
    }
    hand_over();
}

void kest_ansi_parser::tilde_escape_byte(unsigned char c) {
    mode_ = mode::text;
    int32_t value = tilde_code_value(c);
    if (value >= 0) {
        client_.parser_m_code(value);
        return;
    }
    append('~');
    // Not a code: the byte shows as text after the tilde ("~~" is one tilde).
    if (c == tilde_byte) return;
    // Going through text_byte keeps the special cases: a line feed after a tilde still ends the
    // line.
    if (c != delete_byte) text_byte(c, 125);
}
