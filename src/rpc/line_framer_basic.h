// Checksummed frames over a byte stream.
//
// One frame on the wire (little-endian):
//   bytes 0-3  payload length N (at most 4,000,000, decimal)
//   bytes 4-7  CRC-32 of the N payload bytes
//   bytes 8-9  low 16 bits of the CRC-32 of bytes 0-7
//   bytes 10-  the payload
// A header is checked before its length is trusted and a payload is never
// delivered unverified. Any receive failure is final until reset().
// Main-loop thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/data_queue.h"

// A received payload, owned by whoever took it.
using kest_byte_block = std::unique_ptr<uint8_t[]>;

class kest_line_framer_basic {
public:
    static constexpr uint32_t max_frame_size = 4000000;
    static constexpr int32_t header_size = 10;

    enum rx_state { rx_failed = 0, rx_want_header = 1, rx_want_payload = 2, rx_frame_ready = 3 };

    kest_line_framer_basic();

    // Queues one frame; 1, or 0 when it is too large (null data counts as size 0).
    int tx_store_data_block(const void* data, uint32_t size);
    // Takes up to size bytes of the outgoing stream for the socket; returns the count.
    int32_t tx_read_bytes(void* buffer, int32_t size);
    bool tx_pending() const;

    // Queues received bytes (at most 4,000,000 per call) and parses a header
    // when one is complete; returns the count stored.
    uint32_t rx_store_framed_bytes(const void* data, uint32_t size);
    // True when a verified frame is ready, assembling it from the queue if possible.
    bool rx_get_data_block_available();
    // Hands the ready frame over; false when none is ready. An empty frame
    // gives length 0 (the block may be null).
    bool rx_take_data_block(kest_byte_block* data, uint32_t* length);

    // "receive data corruption" after a receive failure, otherwise null.
    const char* failure_text() const;
    bool failed() const { return state_ == rx_failed; }
    int state() const { return state_; }
    // Free room in the incoming queue (-1: unlimited).
    int32_t rx_free_space() const;

    // Empties both queues, drops any frame being assembled, waits for a header.
    void reset();

private:
    bool rx_get_pull_frame_header();
    bool rx_assemble_payload();

    kest_data_queue tx_queue_;
    kest_data_queue rx_queue_;
    int state_ = rx_want_header;
    uint32_t frame_length_ = 0;
    uint32_t frame_crc_ = 0;
    kest_byte_block frame_;
};
