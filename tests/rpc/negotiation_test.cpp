// The one-line protocol negotiation on both sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/rpc_channel_base.h"
#include "support/log_capture.h"

namespace {

std::string take_bytes(kest_rpc_channel_base& channel, int32_t size = 65536) {
    std::string out(static_cast<size_t>(size), '\0');
    // The string starts at full size as a buffer and is cut to the count returned, so a channel
    // with nothing to send yields an empty string.
    out.resize(static_cast<size_t>(channel.tx_get_bytes(out.data(), size)));
    return out;
}

// A client that has sent its request line.
struct client_awaiting_ack {
    kest_rpc_channel_base channel{kest_rpc_channel_base::mode_client};
    // The request line has to be taken before a test feeds in a reply, because a client that
    // receives bytes earlier than that fails, as client_reading_limits shows.
    client_awaiting_ack() { EXPECT_EQ(take_bytes(channel), "REQUEST kest_proto_rpc_1.0\n"); }
};

std::string failure_of(kest_rpc_channel_base& channel) {
    // A channel without a failure returns null; turning that into "" lets the result be compared
    // directly with the rows, where an empty string means established.
    const char* reason = channel.failure_reason();
    return reason ? reason : "";
}

}  // namespace

TEST(negotiation, server_reply_lines) {
    // Words after a known protocol are ignored, while an unknown or unoffered protocol fails the
    // client. Whatever follows NACK is appended to the failure reason, and a bare NACK gives the
    // reason without a colon. The match is case-sensitive: "ack" counts as trash.
    struct row {
        const char* line;
        const char* failure;  // empty: established
    } rows[] = {
        {"ACK kest_proto_rpc_1.0\n", ""},
        {"ACK kest_proto_rpc_1.0 trailing words\n", ""},
        {"ACK\n", "bad server ack - no args found"},
        {"ACK kest_proto_rpc_2.0\n", "bad server protocol - all request types invalid or unknown"},
        {"ACK kest_proto_rpc_1.0_noauth\n", "bad server protocol - all request types invalid or unknown"},  // not offered
        {"NACK busy\n", "server had no matching protocols: busy"},
        {"NACK no valid protocols\n", "server had no matching protocols: no valid protocols"},
        {"NACK\n", "server had no matching protocols"},
        {"REQUEST kest_proto_rpc_1.0\n", "server sent us REQUEST instead of ack, perhaps not in server mode?"},
        {"ack kest_proto_rpc_1.0\n", "server sent us trash instead of ack"},
        {"\n", "server sent us trash instead of ack"},
    };
    for (const row& r : rows) {
        std::string line = r.line;
        // Whole, then one byte per read.
        for (bool bytewise : {false, true}) {
            // Every pass needs a new client, since the first reply line settles a channel for
            // good. Fed one byte at a time, the channel must collect the line across calls and
            // judge it only at the newline, with the same result as for a single read.
            client_awaiting_ack client;
            if (bytewise)
                for (char c : line) client.channel.rx_store_bytes(&c, 1);
            else
                EXPECT_EQ(client.channel.rx_store_bytes(line.data(), static_cast<int32_t>(line.size())),
                          static_cast<int32_t>(line.size()));
            EXPECT_EQ(failure_of(client.channel), r.failure) << line;
            // *r.failure is the first character of the text, so it is zero, and the state
            // established, exactly when the expected failure is empty.
            EXPECT_EQ(client.channel.state(), *r.failure ? kest_rpc_channel_base::state_failed
                                                         : kest_rpc_channel_base::state_established)
                << line;
        }
    }
}

TEST(negotiation, client_reading_limits) {
    {
        kest_rpc_channel_base early(kest_rpc_channel_base::mode_client);
        // The request line has not been taken yet, so nothing can be an answer to it. The bytes
        // are not consumed and the channel fails at once.
        EXPECT_EQ(early.rx_store_bytes("ACK", 3), 0);
        EXPECT_EQ(failure_of(early), "bad server protocol - got early bytes");
    }
    {
        client_awaiting_ack client;
        // This pins the exact limit for a reply without a newline: 5998 bytes are still collected,
        // and one more makes 5999 and fails the channel.
        std::string trash(5998, 'x');
        EXPECT_EQ(client.channel.rx_store_bytes(trash.data(), 5998), 5998);
        EXPECT_EQ(client.channel.failure_reason(), nullptr);
        client.channel.rx_store_bytes("x", 1);
        EXPECT_EQ(failure_of(client.channel), "bad server protocol - got lots of trash");
    }
    {
        log_capture log;
        kest_rpc_channel_base client(kest_rpc_channel_base::mode_client);
        char small[10];
        // The request is "REQUEST " (8), the protocol name (18) and a newline (1), 27 bytes
        // together. It is never split over several calls, so a buffer of 10 fails the channel
        // instead of sending a part.
        EXPECT_EQ(client.tx_get_bytes(small, sizeof small), 0);
        EXPECT_EQ(client.state(), kest_rpc_channel_base::state_failed);
        EXPECT_NE(log.text().find("kest_rpc_channel_base tx buffer needs at least 27 bytes for initial negotiation "
                                  "string, only got 10."),
                  std::string::npos);
    }
}

TEST(negotiation, frames_after_the_ack_in_the_same_read_are_kept) {
    // A framer on its own plays the server here and produces real frame bytes without a second
    // channel or a negotiation.
    kest_proto_framer server_frames;
    kest_frameinfo info;
    info.set_rpc_service_name("first");
    server_frames.tx_send_block(info, "payload", 7);
    std::string frames(256, '\0');
    frames.resize(static_cast<size_t>(server_frames.tx_read_bytes(frames.data(), 256)));

    client_awaiting_ack client;
    std::string read = "ACK kest_proto_rpc_1.0\n" + frames;
    // The count covers the ACK line and the frames behind it, so the caller has nothing left to
    // feed in again.
    EXPECT_EQ(client.channel.rx_store_bytes(read.data(), static_cast<int32_t>(read.size())),
              static_cast<int32_t>(read.size()));
    kest_frameinfo_ptr got;
    kest_byte_block payload;
    uint32_t length = 0;
    ASSERT_TRUE(client.channel.rx_get_block(&got, &payload, &length));
    EXPECT_EQ(got->rpc_service_name(), "first");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload.get()), length), "payload");
    // The stored line stops before the newline and holds none of the frame bytes that came in the
    // same read.
    EXPECT_EQ(client.channel.received_line(), "ACK kest_proto_rpc_1.0");
}

TEST(negotiation, frames_queued_early_follow_the_request_line) {
    kest_rpc_channel_base client(kest_rpc_channel_base::mode_client);
    kest_frameinfo info;
    info.set_rpc_service_name("early");
    // The block is accepted although nothing is negotiated yet; it is held back until the ACK
    // arrives, so that the request line goes out first and alone.
    ASSERT_EQ(client.tx_send_block(info, "x", 1), 1);
    EXPECT_EQ(take_bytes(client), "REQUEST kest_proto_rpc_1.0\n");
    EXPECT_EQ(take_bytes(client), "");  // nothing until the server has answered
    // The line is 23 bytes: "ACK " (4), the protocol name (18) and the newline.
    client.rx_store_bytes("ACK kest_proto_rpc_1.0\n", 23);
    std::string frames = take_bytes(client);
    // The frame info and the payload each cost ten bytes on top of their own size. With a payload
    // of one byte the total is the size of the info plus 21.
    EXPECT_EQ(frames.size(), 10u + static_cast<size_t>(info.ByteSizeLong()) + 10u + 1u);
}

TEST(negotiation, server_answers_requests) {
    // In these rows, allowed 1 accepts kest_proto_rpc_1.0 and 2 accepts the _noauth form. The
    // server passes over requested protocols it does not allow and acknowledges the first one that
    // fits, as the second row shows. An ACK ends in a newline, the NACK replies do not.
    struct row {
        int allowed;
        const char* request;
        const char* reply;
        const char* failure;  // empty: established once the reply has gone out
    } rows[] = {
        {1, "REQUEST kest_proto_rpc_1.0\n", "ACK kest_proto_rpc_1.0\n", ""},
        {1, "REQUEST kest_proto_rpc_1.0_noauth kest_proto_rpc_1.0\n", "ACK kest_proto_rpc_1.0\n", ""},
        {2, "REQUEST kest_proto_rpc_1.0_noauth\n", "ACK kest_proto_rpc_1.0_noauth\n", ""},
        {1, "REQUEST kest_proto_rpc_1.0_noauth\n", "NACK no valid protocols",
         "bad client protocol - all request types invalid or unknown"},
        {1, "REQUEST\n", "NACK bad request args", "bad client protocol - no request args found"},
        {1, "HELLO kest_proto_rpc_1.0\n", "NACK bad request", "bad client protocol - no request found"},
    };
    for (const row& r : rows) {
        kest_rpc_channel_base server(kest_rpc_channel_base::mode_server);
        server.set_offered_protocols(r.allowed);
        std::string request = r.request;
        server.rx_store_bytes(request.data(), static_cast<int32_t>(request.size()));
        // A refusal is decided as soon as the line is read, but shows as a failure only after the
        // NACK has been taken. An owner that drops a channel on failure would otherwise lose the
        // reply.
        EXPECT_EQ(server.failure_reason(), nullptr) << "no failure while the reply waits: " << request;
        EXPECT_EQ(take_bytes(server), r.reply) << request;
        EXPECT_EQ(failure_of(server), r.failure) << request;
        EXPECT_EQ(server.state(), *r.failure ? kest_rpc_channel_base::state_failed
                                             : kest_rpc_channel_base::state_established);
    }
    kest_rpc_channel_base server(kest_rpc_channel_base::mode_server);
    // With no newline in 6000 bytes there is never a line to judge, so the size limit alone ends
    // the negotiation. The client is told only "bad request", while the local reason names the
    // trash.
    std::string trash(6000, 'y');
    server.rx_store_bytes(trash.data(), 6000);
    EXPECT_EQ(take_bytes(server), "NACK bad request");
    EXPECT_EQ(failure_of(server), "bad client protocol - got lots of trash");
}
