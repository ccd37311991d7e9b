#include "rpc/line_framer_basic.h"

#include <new>

#include "core/codes.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

void report(uint32_t flags, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report(uint32_t flags, const char* format, ...) {
    kest_string_buffer msg;
    va_list args;
    va_start(args, format);
    msg.append_vprintf(format, args);
    va_end(args);
    library_code_notify(msg.text(), flags, KEST_AREA_RPC_BASIC_FRAMER);
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get_le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

kest_line_framer_basic::kest_line_framer_basic() = default;

int kest_line_framer_basic::tx_store_data_block(const void* data, uint32_t size) {
    if (!data) size = 0;
    if (size > max_frame_size) {
        report(KEST_NOTIFY_HARDFAIL, "Error in kest_line_framer_basic::tx_store_data_block(), data frame size %u is too large.",
               size);
        return 0;
    }
    int32_t room = tx_queue_.get_remaining_space();
    if (room >= 0 && room < static_cast<int32_t>(size) + header_size) {
        report(KEST_NOTIFY_SANITY,
               "Warning in kest_line_framer_basic::tx_store_data_block(), out of space in outgoing data queue.");
        return 0;
    }
    uint8_t header[header_size];
    put_le32(header, size);
    put_le32(header + 4, size ? kest_crc32(data, size) : 0);
    uint32_t header_crc = kest_crc32(header, 8);
    header[8] = static_cast<uint8_t>(header_crc);
    header[9] = static_cast<uint8_t>(header_crc >> 8);
    tx_queue_.write(header, header_size);
    if (size) tx_queue_.write(data, static_cast<int32_t>(size));
    return 1;
}

int32_t kest_line_framer_basic::tx_read_bytes(void* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    return tx_queue_.read_block(buffer, size);
}

bool kest_line_framer_basic::tx_pending() const { return tx_queue_.bytes_available() > 0; }

uint32_t kest_line_framer_basic::rx_store_framed_bytes(const void* data, uint32_t size) {
    if (!data) return 0;
    uint32_t wanted = size;
    if (rx_queue_.get_remaining_space() < 0 && size > max_frame_size) {
        report(KEST_NOTIFY_SANITY, "Error in kest_line_framer_basic::rx_store_framed_bytes(), tried to store %u bytes?", size);
        size = max_frame_size;
    }
    uint32_t stored = static_cast<uint32_t>(rx_queue_.write(data, static_cast<int32_t>(size)));
    if (stored < wanted)
        report(KEST_NOTIFY_SOFTFAIL,
               "Error in kest_line_framer_basic::rx_store_framed_bytes(), tried to store %u bytes but only stored %u.", wanted,
               stored);
    if (state_ == rx_want_header && rx_queue_.bytes_available() >= header_size) rx_get_pull_frame_header();
    return stored;
}

bool kest_line_framer_basic::rx_get_pull_frame_header() {
    uint8_t header[header_size];
    rx_queue_.read_block(header, header_size);
    uint32_t crc = kest_crc32(header, 8);
    uint8_t low = static_cast<uint8_t>(crc), second = static_cast<uint8_t>(crc >> 8);
    if (header[8] != low || header[9] != second) {
        report(KEST_NOTIFY_PERR,
               "Error in kest_line_framer_basic::rx_get_pull_frame_header(), expected header checksum of 0x%02x%02x, got "
               "0x%02x%02x instead.",
               header[8], header[9], low, second);
        state_ = rx_failed;
        return false;
    }
    uint32_t length = get_le32(header);
    if (length > max_frame_size) {
        report(KEST_NOTIFY_PERR,
               "Error in kest_line_framer_basic::rx_get_pull_frame_header(), received frame size %u exceeds hardcoded max of %u.",
               length, max_frame_size);
        state_ = rx_failed;
        return false;
    }
    frame_length_ = length;
    frame_crc_ = get_le32(header + 4);
    state_ = rx_want_payload;
    return true;
}

bool kest_line_framer_basic::rx_assemble_payload() {
    if (static_cast<uint32_t>(rx_queue_.bytes_available()) < frame_length_) return false;
    kest_byte_block block(new (std::nothrow) uint8_t[frame_length_ ? frame_length_ : 1]);
    if (!block) {
        report(KEST_NOTIFY_HARDFAIL,
               "Error in kest_line_framer_basic::rx_get_data_block_available(), unable to allocate space for frame of size %u.",
               frame_length_);
        state_ = rx_failed;
        return false;
    }
    if (frame_length_) rx_queue_.read_block(block.get(), static_cast<int32_t>(frame_length_));
    uint32_t crc = frame_length_ ? kest_crc32(block.get(), frame_length_) : 0;
    if (crc != frame_crc_) {
        report(KEST_NOTIFY_PERR,
               "Error in kest_line_framer_basic::rx_get_data_block_available(), frame of size %u, expected checksum of 0x%08x "
               "but got 0x%08x instead.",
               frame_length_, frame_crc_, crc);
        state_ = rx_failed;
        return false;
    }
    frame_ = std::move(block);
    state_ = rx_frame_ready;
    return true;
}

bool kest_line_framer_basic::rx_get_data_block_available() {
    // A pulled header may announce an empty frame that is complete at once, so keep going.
    for (;;) {
        switch (state_) {
        case rx_frame_ready:
            return true;
        case rx_want_header:
            if (rx_queue_.bytes_available() < header_size || !rx_get_pull_frame_header()) return false;
            break;
        case rx_want_payload:
            return rx_assemble_payload();
        default:
            return false;
        }
    }
}

bool kest_line_framer_basic::rx_take_data_block(kest_byte_block* data, uint32_t* length) {
    if (state_ != rx_frame_ready || !data || !length) return false;
    *data = std::move(frame_);
    *length = frame_length_;
    state_ = rx_want_header;
    return true;
}

const char* kest_line_framer_basic::failure_text() const {
    return state_ == rx_failed ? "receive data corruption" : nullptr;
}

int32_t kest_line_framer_basic::rx_free_space() const { return rx_queue_.get_remaining_space(); }

void kest_line_framer_basic::reset() {
    tx_queue_.clear();
    rx_queue_.clear();
    frame_.reset();
    frame_length_ = 0;
    frame_crc_ = 0;
    state_ = rx_want_header;
}
