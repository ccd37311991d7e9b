// Messages as pairs of frames: a routing header (a serialised
// kest_rpc.kest_proto_framer_frameinfo), then the payload bytes (usually a
// serialised message of the type the header names; may be empty).
// Once a failure text is set nothing more is delivered until reset().
// Main-loop thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/string_buffer.h"
#include "rpc/line_framer_basic.h"
#include "rpc/proto/kest_rpc.pb.h"

using kest_frameinfo = kest_rpc::kest_proto_framer_frameinfo;
using kest_frameinfo_ptr = std::unique_ptr<kest_frameinfo>;

class kest_proto_framer {
public:
    // Serialises the header and queues both frames; 1, or 0 (reported) when
    // either part is larger than 4,000,000 bytes or cannot be serialised.
    int tx_send_block(const kest_frameinfo& frameinfo, const void* payload, uint32_t size);
    int32_t tx_read_bytes(void* buffer, int32_t size) { return line_.tx_read_bytes(buffer, size); }
    bool tx_pending() const { return line_.tx_pending(); }

    uint32_t rx_store_framed_bytes(const void* data, uint32_t size);
    // True when a header and its payload are both ready.
    bool rx_get_block_available();
    // Hands both over; false when no message is ready.
    bool rx_take_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length);

    // Its own failure text, else the line framer's, else null.
    const char* failure_text();
    int32_t rx_free_space() const { return line_.rx_free_space(); }

    void reset();

private:
    bool take_next_frame(int step, kest_byte_block* block, uint32_t* length);
    void fail(const char* prefix, const char* text, const char* report_prefix);

    kest_line_framer_basic line_;
    kest_string_buffer failure_;
    kest_frameinfo_ptr pending_info_;
    kest_byte_block pending_payload_;
    uint32_t pending_length_ = 0;
    bool payload_pending_ = false;
};
