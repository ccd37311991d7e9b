/*
 * A byte-driven state machine that turns game text into calls on the client.
 * process_tagged_rx_text() collects plain text in run_, and the current state decides which helper
 * takes each control or tag byte. Text is flushed before a tag or an echo change is reported, so
 * the client gets them in the order they were sent. The state, names and tag data outlive the
 * call, which lets a tag continue in the next message, while run_ is emptied before the call ends.
 */
#include "session/telnet_protocol_parser.h"

#include <array>
#include <cstring>

#include "core/append_run.h"
#include "core/debug_log.h"

namespace {

constexpr uint8_t iac = 255;
constexpr uint8_t will = 251;
constexpr uint8_t dont = 254;
constexpr uint8_t do_ = 253;
constexpr uint8_t echo_option = 1;
constexpr uint8_t bell = 7;

}  // namespace

// Drops whatever is half-read, including unsent text, without calling the client.
void telnet_protocol_parser::reset() {
    state_ = state::text;
    iac_command_ = 0;
    start_name_[0] = 0;
    start_length_ = 0;
    end_name_[0] = 0;
    end_length_ = 0;
    end_pending_ = false;
    data_[0] = 0;
    data_length_ = 0;
    run_length_ = 0;
}

void telnet_protocol_parser::process_tagged_rx_text(const uint8_t* bytes, int32_t length) {
    message_ = bytes;
    message_length_ = length;
    client_.parser_batch_begin();
    for (int32_t i = 0; i < length; ++i) {
        if (state_ == state::text) {
            // Plain bytes are copied as one block. Afterwards i is either at a byte with a special
            // meaning or at length, where bytes[i] must not be read.
            int32_t n = plain_run(bytes + i, length - i);
            append_run(reinterpret_cast<const char*>(bytes) + i, n);
            i += n;
            if (i == length) break;
        }
        uint8_t byte = bytes[i];
        switch (state_) {
        case state::text: text_byte(byte); break;
        case state::after_iac:
            iac_command_ = byte;
            // Only 251 to 254 are followed by an option byte, so iac_command_ is kept for that
            // step. Any other byte ends the sequence, so 255 255 produces no text.
            state_ = byte >= will && byte <= dont ? state::option : state::text;
            break;
        case state::option:
            // Only DO and DONT for option 1 matter. The flush comes first so that earlier text is
            // shown before the input mode changes.
            if (byte == echo_option && (iac_command_ == do_ || iac_command_ == dont)) {
                flush();
                client_.parser_echo(iac_command_ == do_);
            }
            state_ = state::text;
            break;
        case state::tag: tag_byte(byte); break;
        case state::start_name:
            if (byte == ';') {
                data_length_ = 0;
                data_[0] = 0;
                state_ = state::tag_data;
            } else if (!add_name_byte(start_name_, start_length_, byte, "zcs")) {
                // The byte that overflowed the name is lost, and what follows is read as ordinary
                // text.
                state_ = state::text;
            }
            break;
        case state::tag_data: tag_data_byte(byte); break;
        case state::end_name:
            if (byte == ';') {
                end_name_done();
            } else if (!add_name_byte(end_name_, end_length_, byte, "zce")) {
                end_pending_ = false;
                state_ = state::text;
            }
            break;
        case state::simple_name:
            if (byte == ';') {
                // No flush is needed here: text_byte() already sent the pending text when it met
                // the opening semicolon.
                client_.parser_tag(start_name_, "", 0);
                start_name_[0] = 0;
                start_length_ = 0;
                state_ = state::text;
            } else if (!add_name_byte(start_name_, start_length_, byte, "zct")) {
                state_ = state::text;
            }
            break;
        }
    }
    // Text never waits for the next message. The message pointer is cleared because the bytes
    // belong to the caller.
    flush();
    message_ = nullptr;
    message_length_ = 0;
    client_.parser_batch_end();
}

void telnet_protocol_parser::text_byte(uint8_t byte) {
    switch (byte) {
    case iac:
        flush();
        state_ = state::after_iac;
        break;
    case bell: client_.parser_bell(); break;
    case ';':
        flush();
        state_ = state::tag;
        break;
    case 0: break;
    default: append_text(static_cast<char>(byte));
    }
}

// Reached after a semicolon in plain text and also after the one that closes tag data, where an
// "e" normally follows.
void telnet_protocol_parser::tag_byte(uint8_t byte) {
    switch (byte) {
    case ';':
        append_text(';');
        state_ = state::text;
        break;
    case 's':
    case 't':
        // A start name is kept after its data was delivered, until the end tag clears it. A length
        // above zero therefore means that the previous tag was not ended.
        if (start_length_ > 0 && debug_level >= 2)
            debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), double start tags?  Previous was '%s'.\n",
                         start_name_);
        start_name_[0] = 0;
        start_length_ = 0;
        state_ = byte == 's' ? state::start_name : state::simple_name;
        break;
    case 'e':
        if (end_pending_ && debug_level >= 2)
            debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), double end tags?  Previous was '%s'.\n",
                         end_name_);
        if (start_length_ == 0 && debug_level >= 2)
            debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '%s' without start tag.\n",
                         end_name_);
        end_name_[0] = 0;
        end_length_ = 0;
        end_pending_ = true;
        state_ = state::end_name;
        break;
    default:
        // Not a tag: the semicolon stays text and the byte is read as text again,
        // so a bell, IAC or zero byte right after it keeps its meaning.
        warn_semicolon();
        append_text(';');
        // The state must be set before text_byte(), which may change it again: an IAC byte moves
        // on to after_iac.
        state_ = state::text;
        text_byte(byte);
    }
}

bool telnet_protocol_parser::add_name_byte(char* name, int32_t& length, uint8_t byte, const char* kind) {
    // At 63 characters only the place for the terminating zero is left in the 64-byte buffer.
    if (length >= max_name) {
        if (debug_level >= 2)
            debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), %s tag '%s' too long?\n", kind, name);
        name[0] = 0;
        length = 0;
        return false;
    }
    name[length++] = static_cast<char>(byte);
    name[length] = 0;
    return true;
}

void telnet_protocol_parser::tag_data_byte(uint8_t byte) {
    if (byte == ';') {
        // The tag is delivered as soon as its data ends, without waiting for the end tag.
        // start_name_ stays set so that end_name_done() can compare it.
        client_.parser_tag(start_name_, data_, data_length_);
        data_length_ = 0;
        data_[0] = 0;
        state_ = state::tag;
        return;
    }
    // Dropped before the length check, so carriage returns do not count towards the limit.
    if (byte == '\r') return;
    // The 15,000th byte discards the whole tag, names included. The client hears nothing of it,
    // and the following bytes are read as text.
    if (data_length_ >= max_tag_data) {
        if (debug_level >= 2)
            debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), tagged data was too long, discarding.\n");
        data_length_ = 0;
        data_[0] = 0;
        start_name_[0] = 0;
        start_length_ = 0;
        end_name_[0] = 0;
        end_length_ = 0;
        end_pending_ = false;
        state_ = state::text;
        return;
    }
    data_[data_length_++] = static_cast<char>(byte);
    data_[data_length_] = 0;
}

void telnet_protocol_parser::end_name_done() {
    // A mismatch is only logged. The tag was delivered already, so the state is cleared either
    // way.
    if (strcmp(end_name_, start_name_) != 0 && debug_level >= 2)
        debug_printf("Warning telnet_protocol_parser::process_tagged_rx_text(), zce tag '%s' does not match zcs tag '%s'.\n",
                     end_name_, start_name_);
    start_name_[0] = 0;
    start_length_ = 0;
    end_name_[0] = 0;
    end_length_ = 0;
    end_pending_ = false;
    state_ = state::text;
}

// Bytes that are plain text whatever comes around them: all but IAC, bell, ";" and zero.
int32_t telnet_protocol_parser::plain_run(const uint8_t* bytes, int32_t length) {
    // The table is built on the first call and then shared, leaving one lookup per byte.
    static const auto stops = [] {
        std::array<bool, 256> table{};
        table[iac] = table[bell] = table[';'] = table[0] = true;
        return table;
    }();
    int32_t n = 0;
    while (n < length && !stops[bytes[n]]) n++;
    return n;
}

void telnet_protocol_parser::append_run(const char* text, int32_t length) {
    kest_append_run(run_, run_length_, max_run, text, length, [this] { flush(); });
}

void telnet_protocol_parser::append_text(char c) {
    run_[run_length_++] = c;
    // Sending a full run at once leaves room for the next byte.
    if (run_length_ >= max_run) flush();
}

void telnet_protocol_parser::flush() {
    // Callers may flush at any point, as an empty run gives no parser_text() call.
    if (run_length_ == 0) return;
    client_.parser_text(run_, run_length_);
    run_length_ = 0;
}

void telnet_protocol_parser::warn_semicolon() {
    if (debug_level < 2) return;
    debug_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n");
    // The precision limits the output to the message, which has a length but need not end in a
    // zero.
    debug_printf("Current string data ->%.*s<-\n", message_length_, message_ ? reinterpret_cast<const char*>(message_) : "");
}
