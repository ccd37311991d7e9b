// Frame layers: exact bytes on the wire, size limits, corruption and the
// way received bytes are split.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/codes.h"
#include "rpc/line_framer_basic.h"
#include "rpc/proto/kest_rpc.pb.h"
#include "rpc/proto_framer.h"
#include "support/log_capture.h"

namespace {

using bytes = std::vector<uint8_t>;

// Runs one payload through a fresh framer and returns its wire form: ten header bytes, then the
// payload. The header holds the length and the payload CRC32, four bytes each, then the low 16
// bits of the CRC32 over those eight bytes, all low byte first.
bytes frame_of(const std::string& payload) {
    kest_line_framer_basic framer;
    EXPECT_EQ(framer.tx_store_data_block(payload.data(), static_cast<uint32_t>(payload.size())), 1);
    bytes out(payload.size() + 64);
    out.resize(static_cast<size_t>(framer.tx_read_bytes(out.data(), static_cast<int32_t>(out.size()))));
    // The 64 spare bytes exceed the ten-byte header, so one read must empty the framer. Anything
    // still pending would mean the returned frame is cut short.
    EXPECT_FALSE(framer.tx_pending());
    return out;
}

// Empties the framer of complete frames and leaves a partly received one inside. The length comes
// separately because the block carries no size, and an empty frame still counts as an entry.
std::vector<std::string> take_all(kest_line_framer_basic& framer) {
    std::vector<std::string> frames;
    while (framer.rx_get_data_block_available()) {
        kest_byte_block block;
        uint32_t length = 0;
        EXPECT_TRUE(framer.rx_take_data_block(&block, &length));
        frames.emplace_back(reinterpret_cast<const char*>(block.get()), length);
    }
    return frames;
}

// Feeds the stream in pieces cut at the given points, collecting frames as they complete.
std::vector<std::string> receive_split(const bytes& stream, std::vector<size_t> cuts) {
    // One framer lives across all pieces, so a frame begun in one piece must finish in a later
    // one. Cuts must ascend and stay within the stream, otherwise cut - start wraps around as an
    // unsigned value.
    kest_line_framer_basic framer;
    std::vector<std::string> frames;
    // The stream end acts as the last cut, so an empty cut list delivers everything in one piece.
    // The vector is taken by value to allow this append.
    cuts.push_back(stream.size());
    size_t start = 0;
    for (size_t cut : cuts) {
        framer.rx_store_framed_bytes(stream.data() + start, static_cast<uint32_t>(cut - start));
        for (auto& f : take_all(framer)) frames.push_back(f);
        start = cut;
    }
    EXPECT_FALSE(framer.failed());
    return frames;
}

}  // namespace

TEST(line_framer, known_frame_bytes) {
    // No payload gives length 0 and CRC 0. The CRC32 of those eight zero bytes ends in 0xDF69,
    // stored low byte first as 69 DF.
    EXPECT_EQ(frame_of(""), (bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x69, 0xDF}));
    // The CRC32 of "hello" is 0x3610A686, which appears on the wire as 86 A6 10 36.
    EXPECT_EQ(frame_of("hello"), (bytes{5, 0, 0, 0, 0x86, 0xA6, 0x10, 0x36, 0xF0, 0x9E, 'h', 'e', 'l', 'l', 'o'}));

    kest_line_framer_basic framer;
    bytes empty = frame_of("");
    // An empty frame is complete after its ten header bytes. A receiver that waited for at least
    // one payload byte would hang here.
    framer.rx_store_framed_bytes(empty.data(), 10);
    EXPECT_EQ(take_all(framer), std::vector<std::string>{""});
}

TEST(line_framer, same_frames_whatever_the_split) {
    // Empty payloads sit both in the middle and at the end. The last one checks that a frame
    // completes with nothing behind it. Payloads total 18155 bytes and six headers add 60, so the
    // stream is 18215 bytes long.
    std::vector<std::string> sent = {"hello", "", std::string(10000, 'x'), "a", std::string(4072 * 2 + 5, '\x01'), ""};
    bytes stream;
    for (auto& s : sent) {
        bytes f = frame_of(s);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    EXPECT_EQ(receive_split(stream, {}), sent);

    std::vector<size_t> every_byte;
    // Starting at 1 and stopping before the end makes each piece exactly one byte, so every header
    // and payload is interrupted at each possible point.
    for (size_t i = 1; i < stream.size(); ++i) every_byte.push_back(i);
    EXPECT_EQ(receive_split(stream, every_byte), sent);

    // The fixed seed makes a failing round repeat with the same cuts on the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        std::vector<size_t> cuts;
        for (size_t at = 0;;) {
            // Steps run from 1 to 3000, so no piece is empty and the larger payloads span several
            // pieces.
            at += 1 + random() % 3000;
            if (at >= stream.size()) break;
            cuts.push_back(at);
        }
        EXPECT_EQ(receive_split(stream, cuts), sent) << "round " << round;
    }
}

TEST(line_framer, size_limit_both_ways) {
    log_capture log;
    std::string largest(4000000, 'z');
    bytes stream = frame_of(largest);
    ASSERT_EQ(stream.size(), 4000010u);
    kest_line_framer_basic receiver;
    // The result counts the bytes accepted, which can be fewer than offered: here 4000000 of
    // 4000010. The caller must offer the remaining ten again, and only then is the frame complete.
    EXPECT_EQ(receiver.rx_store_framed_bytes(stream.data(), static_cast<uint32_t>(stream.size())), 4000000u);
    receiver.rx_store_framed_bytes(stream.data() + 4000000, 10);
    auto frames = take_all(receiver);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], largest);

    kest_line_framer_basic sender;
    std::string too_large(4000001, 'z');
    // One byte over the limit is refused before anything is queued, so the stream to the peer
    // stays at a frame boundary.
    EXPECT_EQ(sender.tx_store_data_block(too_large.data(), 4000001), 0);
    EXPECT_FALSE(sender.tx_pending());
    EXPECT_NE(log.text().find("kest_rpc_basic_framer.hardfail Error in kest_line_framer_basic::tx_store_data_block(), "
                              "data frame size 4000001 is too large."),
              std::string::npos)
        << log.text();

    // A header announcing 4,000,001 bytes with a valid header checksum.
    bytes header = {0x01, 0x09, 0x3D, 0x00, 0, 0, 0, 0};
    // Bytes 01 09 3D 00 read low first are 0x3D0901, or 4000001. The checksum has to be right,
    // because a wrong one would end reception for that reason and leave the size check untested.
    uint32_t crc = kest_crc32(header.data(), 8);
    header.push_back(static_cast<uint8_t>(crc));
    header.push_back(static_cast<uint8_t>(crc >> 8));
    // Just the header is delivered, so the refusal must come from the announced size without
    // waiting for the body.
    receiver.rx_store_framed_bytes(header.data(), 10);
    EXPECT_FALSE(receiver.rx_get_data_block_available());
    EXPECT_STREQ(receiver.failure_text(), "receive data corruption");
    EXPECT_NE(log.text().find("Error in kest_line_framer_basic::rx_get_pull_frame_header(), received frame size 4000001 "
                              "exceeds hardcoded max of 4000000."),
              std::string::npos);
}

TEST(line_framer, corruption_anywhere_ends_reception) {
    bytes good = frame_of("hello");
    bytes next = frame_of("after");
    for (size_t at = 0; at < good.size(); ++at) {
        log_capture log;
        bytes stream = good;
        // Flipping one bit at each of the 15 positions covers length, payload CRC, header checksum
        // and payload in turn. A CRC detects any single-bit error.
        stream[at] ^= 0x10;
        // An intact frame follows the damaged one. It must not be delivered either, since a
        // damaged length leaves no reliable place to resume.
        stream.insert(stream.end(), next.begin(), next.end());
        kest_line_framer_basic framer;
        framer.rx_store_framed_bytes(stream.data(), static_cast<uint32_t>(stream.size()));
        EXPECT_TRUE(take_all(framer).empty()) << "byte " << at;
        EXPECT_STREQ(framer.failure_text(), "receive data corruption");
        // More bytes change nothing until a reset.
        framer.rx_store_framed_bytes(next.data(), static_cast<uint32_t>(next.size()));
        EXPECT_TRUE(take_all(framer).empty());
        // Positions 0 to 9 are the header, whose own checksum fails first, even when the damaged
        // field is the length or payload CRC. From 10 on the header is intact and the payload
        // comparison fails, quoting the CRC announced for "hello".
        const char* expected = at < 10 ? "expected header checksum of" : "frame of size 5, expected checksum of 0x3610a686";
        EXPECT_NE(log.text().find(expected), std::string::npos) << "byte " << at << ": " << log.text();
        // A reset clears the failure and drops what was received before it, so exactly one "after"
        // comes out although that frame was also fed twice earlier.
        framer.reset();
        framer.rx_store_framed_bytes(next.data(), static_cast<uint32_t>(next.size()));
        EXPECT_EQ(take_all(framer), std::vector<std::string>{"after"});
    }
}

TEST(line_framer, header_checksum_report_shows_both_values) {
    log_capture log;
    bytes stream = frame_of("");
    // The two checksum bytes are replaced and the eight bytes they cover stay intact. The report
    // calls the received value expected and the computed one got. Both print in wire order, so 69
    // DF appears as 0x69df although its numeric value is 0xDF69.
    stream[8] = 0x12;
    stream[9] = 0x34;
    kest_line_framer_basic framer;
    framer.rx_store_framed_bytes(stream.data(), 10);
    EXPECT_NE(log.text().find("kest_rpc_basic_framer.perr Error in kest_line_framer_basic::rx_get_pull_frame_header(), "
                              "expected header checksum of 0x1234, got 0x69df instead."),
              std::string::npos)
        << log.text();
}

namespace {

kest_frameinfo info_for(const char* service, uint32_t id) {
    kest_frameinfo info;
    info.set_proto_name("kest_server_rpc.keepalive_info");
    info.set_rpc_service_name(service);
    info.set_message_type(kest_rpc::RPC_MESSAGE_TYPE_PACKET);
    info.set_transaction_id(id);
    return info;
}

// Takes at most 65536 bytes in a single read, so it suits the short messages here. A longer
// backlog would stay partly in the framer.
bytes drain(kest_proto_framer& framer) {
    bytes out(1 << 16);
    out.resize(static_cast<size_t>(framer.tx_read_bytes(out.data(), static_cast<int32_t>(out.size()))));
    return out;
}

}  // namespace

TEST(proto_framer, messages_arrive_in_order_as_header_and_payload) {
    kest_proto_framer sender, receiver;
    ASSERT_EQ(sender.tx_send_block(info_for("one", 1), "first", 5), 1);
    // A null pointer is valid with length 0. The receiver must still report this message, with an
    // empty payload, and keep it paired with its own header.
    ASSERT_EQ(sender.tx_send_block(info_for("two", 2), nullptr, 0), 1);
    bytes stream = drain(sender);
    receiver.rx_store_framed_bytes(stream.data(), static_cast<uint32_t>(stream.size()));

    std::vector<std::pair<std::string, std::string>> got;
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    while (receiver.rx_take_block(&info, &payload, &length))
        got.emplace_back(info->rpc_service_name(), std::string(reinterpret_cast<char*>(payload.get()), length));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"one", "first"}, {"two", ""}}));
    EXPECT_EQ(receiver.failure_text(), nullptr);
}

TEST(proto_framer, failures_are_final_and_named) {
    {
        log_capture log;
        kest_line_framer_basic raw;
        // Each byte has the varint continuation bit set, so the first field tag never ends and
        // protobuf rejects it. The line framer sees a valid frame, which puts the failure in the
        // upper layer.
        raw.tx_store_data_block("\xff\xff\xff", 3);  // not a frameinfo
        // A message is two line frames, routing header then payload. This empty frame supplies the
        // second half.
        raw.tx_store_data_block("", 0);
        bytes stream(64);
        stream.resize(static_cast<size_t>(raw.tx_read_bytes(stream.data(), 64)));
        kest_proto_framer receiver;
        receiver.rx_store_framed_bytes(stream.data(), static_cast<uint32_t>(stream.size()));
        // The header is parsed inside this call, so the failure text is read after it.
        EXPECT_FALSE(receiver.rx_get_block_available());
        EXPECT_STREQ(receiver.failure_text(), "proto parse failed");
        EXPECT_NE(log.text().find("kest_rpc_proto_framer.perr Error in kest_proto_framer::rx_get_block_available(), "
                                  "proto parse failed"),
                  std::string::npos)
            << log.text();
    }
    {
        log_capture log;
        kest_proto_framer sender, receiver;
        sender.tx_send_block(info_for("x", 1), "payload", 7);
        bytes stream = drain(sender);
        // The last byte belongs to the payload frame, so the header frame passes and the failure
        // text names the second frame.
        stream.back() ^= 1;  // corrupt the payload frame
        receiver.rx_store_framed_bytes(stream.data(), static_cast<uint32_t>(stream.size()));
        EXPECT_FALSE(receiver.rx_get_block_available());
        EXPECT_STREQ(receiver.failure_text(), "block unframer failure 2 - receive data corruption");

        kest_proto_framer broken_header;
        stream = drain(sender);  // empty: everything was already taken
        EXPECT_TRUE(stream.empty());
        bytes bad = frame_of("x");
        // Byte 9 is the second header checksum byte. This failure surfaces while storing, with no
        // call to rx_get_block_available() needed.
        bad[9] ^= 1;
        broken_header.rx_store_framed_bytes(bad.data(), static_cast<uint32_t>(bad.size()));
        EXPECT_STREQ(broken_header.failure_text(), "receive data corruption");
        EXPECT_NE(log.text().find("Error in kest_proto_framer::rx_store_framed_bytes(), lower layer failed - receive data "
                                  "corruption"),
                  std::string::npos);
    }
    {
        log_capture log;
        kest_proto_framer sender;
        std::string too_large(4000001, 'q');
        EXPECT_EQ(sender.tx_send_block(info_for("x", 1), too_large.data(), 4000001), 0);
        // Nothing may be queued, not even the routing header. A header sent alone would make the
        // receiver take the next message's header as its payload.
        EXPECT_FALSE(sender.tx_pending());
        EXPECT_NE(log.text().find("Error in kest_proto_framer::tx_send_block(), data frame size 4000001 is too large."),
                  std::string::npos);
    }
}

// The routing header is plain protobuf: protoc's raw decoder must read what we write.
TEST(proto_framer, routing_header_matches_protoc_decode_raw) {
    kest_frameinfo info;
    info.set_proto_name("kest_server_rpc.keepalive_info");
    info.set_rpc_service_name("rpc/ping");
    info.set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
    info.set_transaction_id(4000000000u);
    // Protobuf sign-extends a negative int32 to 64 bits, so the raw decoder, which knows no field
    // types, prints 2^64 - 1 for it.
    info.set_transaction_timeout(-1);
    info.set_failure_type(kest_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME);
    info.set_failure_message("why");
    info.set_owner(kest_rpc::OWNER_AUTH);
    std::string wire = info.SerializeAsString();

    char path[] = "/tmp/ormhold_frameinfo_XXXXXX";
    // mkstemp() writes the chosen name over the X characters, which is why path is a writable
    // array and not a string literal.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    close(fd);
    std::string command = std::string("protoc --decode_raw < ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string decoded;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) decoded.append(buffer, n);
    // A non-zero status means protoc rejected the bytes or could not be run, so this test needs
    // protoc on the PATH. Waiting here also ensures the file has been read before it is removed.
    EXPECT_EQ(pclose(pipe), 0);
    unlink(path);

    // The raw output shows field numbers and no names, so this pins the numbers and enum values
    // that peers depend on. Renaming a field passes, renumbering one fails.
    EXPECT_EQ(decoded,
              "1: \"kest_server_rpc.keepalive_info\"\n"
              "10: \"rpc/ping\"\n"
              "20: 2\n"
              "30: 4000000000\n"
              "31: 18446744073709551615\n"
              "90: 50\n"
              "91: \"why\"\n"
              "99: 1\n");
    // A negative int32 is a ten-byte varint: tag (31 << 3 = 248 -> 2 bytes) + 10.
    EXPECT_NE(wire.find(std::string("\xf8\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)), std::string::npos);
    // Fields that are not set take no bytes, so a default header serializes to nothing.
    EXPECT_EQ(kest_frameinfo().SerializeAsString(), "");
}
