#include "rpc/proto_framer.h"

#include <vector>

#include "core/notify.h"

namespace {
void report(uint32_t flags, const char* text) { library_code_notify(text, flags, KEST_AREA_RPC_PROTO_FRAMER); }
}  // namespace

int kest_proto_framer::tx_send_block(const kest_frameinfo& frameinfo, const void* payload, uint32_t size) {
    kest_string_buffer msg;
    if (size > kest_line_framer_basic::max_frame_size) {
        msg.append_printf("Error in kest_proto_framer::tx_send_block(), data frame size %d is too large.",
                          static_cast<int>(size));
        report(KEST_NOTIFY_SANITY, msg.text());
        return 0;
    }
    size_t info_size = frameinfo.ByteSizeLong();
    if (info_size > kest_line_framer_basic::max_frame_size) {
        msg.append_printf("Error in kest_proto_framer::tx_send_block(), proto frame size %d is too large.",
                          static_cast<int>(info_size));
        report(KEST_NOTIFY_SANITY, msg.text());
        return 0;
    }
    std::vector<uint8_t> info_bytes(info_size);
    if (!frameinfo.SerializeToArray(info_bytes.data(), static_cast<int>(info_size))) {
        report(KEST_NOTIFY_SANITY, "Error in kest_proto_framer::tx_send_block(), proto serialize failed?");
        return 0;
    }
    if (!line_.tx_store_data_block(info_bytes.data(), static_cast<uint32_t>(info_size)) ||
        !line_.tx_store_data_block(payload, size)) {
        failure_.clear();
        failure_.append("can't store data to framer - ");
        if (line_.failure_text()) failure_.append(line_.failure_text());
        msg.append("Error in kest_proto_framer::tx_send_block() 1, ").append(failure_.text());
        report(KEST_NOTIFY_SANITY, msg.text());
        return 0;
    }
    return 1;
}

uint32_t kest_proto_framer::rx_store_framed_bytes(const void* data, uint32_t size) {
    uint32_t stored = line_.rx_store_framed_bytes(data, size);
    if (line_.failed() && !failure_.length()) {
        failure_.append(line_.failure_text());
        kest_string_buffer msg;
        msg.append("Error in kest_proto_framer::rx_store_framed_bytes(), lower layer failed - ").append(failure_.text());
        report(KEST_NOTIFY_PERR, msg.text());
    }
    return stored;
}

void kest_proto_framer::fail(const char* prefix, const char* text, const char* report_prefix) {
    failure_.clear();
    failure_.append(prefix);
    if (text) failure_.append(text);
    kest_string_buffer msg;
    msg.append(report_prefix).append(failure_.text());
    report(KEST_NOTIFY_PERR, msg.text());
}

// Step 1 is the header frame, step 2 the payload frame; they differ only in their texts.
bool kest_proto_framer::take_next_frame(int step, kest_byte_block* block, uint32_t* length) {
    bool header = step == 1;
    const char* report_prefix = header ? "Error in kest_proto_framer::rx_get_block_available() 1, "
                                       : "Error in kest_proto_framer::rx_get_block_available() 2, ";
    if (!line_.rx_get_data_block_available()) {
        if (line_.failed())
            fail(header ? "block unframer failure 1 - " : "block unframer failure 2 - ", line_.failure_text(),
                 report_prefix);
        return false;
    }
    if (!line_.rx_take_data_block(block, length)) {
        fail(header ? "block read failure 1? - " : "block read failure 2? - ", line_.failure_text(), report_prefix);
        return false;
    }
    return true;
}

bool kest_proto_framer::rx_get_block_available() {
    if (failure_.length()) return false;
    if (!pending_info_) {
        kest_byte_block block;
        uint32_t length = 0;
        if (!take_next_frame(1, &block, &length)) return false;
        auto info = std::make_unique<kest_frameinfo>();
        if (!info->ParseFromArray(block.get(), static_cast<int>(length))) {
            fail("proto parse failed", nullptr, "Error in kest_proto_framer::rx_get_block_available(), ");
            return false;
        }
        pending_info_ = std::move(info);
    }
    if (payload_pending_) return true;
    if (!take_next_frame(2, &pending_payload_, &pending_length_)) return false;
    payload_pending_ = true;
    return true;
}

bool kest_proto_framer::rx_take_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length) {
    if (!frameinfo || !payload || !length || !rx_get_block_available()) return false;
    *frameinfo = std::move(pending_info_);
    *payload = std::move(pending_payload_);
    *length = pending_length_;
    pending_length_ = 0;
    payload_pending_ = false;
    return true;
}

const char* kest_proto_framer::failure_text() {
    if (failure_.length()) return failure_.text();
    if (!line_.failed()) return nullptr;
    kest_string_buffer msg;
    msg.append_printf("Error in kest_proto_framer(), no failure reason set, but underlying framer failed with '%s'.",
                      line_.failure_text());
    report(KEST_NOTIFY_HARDFAIL, msg.text());
    return line_.failure_text();
}

void kest_proto_framer::reset() {
    line_.reset();
    failure_.clear();
    pending_info_.reset();
    pending_payload_.reset();
    pending_length_ = 0;
    payload_pending_ = false;
}
