// Packets, transactions, time-outs and the keepalive between two channel
// interfaces joined back to back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/rpc_channel_interface.h"
#include "support/log_capture.h"

namespace {

using kv = kest_client_rpc::generic_kv_event;

// Moves every queued message of from into to; returns how many.
int deliver(kest_rpc_channel_interface& from, kest_rpc_channel_interface& to) {
    int count = 0;
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    // Handlers run inside rx_store_block, and their answers are queued in the receiving interface.
    // A full exchange therefore takes a second call with the arguments swapped.
    while (from.tx_take(&info, &payload, &length)) {
        to.rx_store_block(*info, payload.get(), length);
        ++count;
    }
    return count;
}

// Writes "service:text" into a vector owned by the test, which must live as long as messages can
// arrive.
struct text_collector : kest_rpc_channel_packet_handler<kest_client_rpc::text_block> {
    std::vector<std::string>* seen;
    text_collector(const char* service, std::vector<std::string>* out)
        : kest_rpc_channel_packet_handler(service), seen(out) {}
    void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo& info,
                           kest_client_rpc::text_block& message) override {
        seen->push_back(info.rpc_service_name() + ":" + message.text());
    }
};

// Echoes the key back as the value; the key "bad" is refused with INVALID_ARGS.
struct echo_service : kest_rpc_channel_transaction_handler<kv, kv> {
    echo_service() : kest_rpc_channel_transaction_handler("echo") {}
    void handle_transaction(kest_rpc_channel_interface*, const kest_frameinfo&, const kv& request, kv& response,
                            int32_t* failure_code, std::string* failure_text) override {
        // A refusal is reported through the two output parameters alone; the response stays empty.
        if (request.key() == "bad") {
            *failure_code = kest_rpc::RPC_FAILURE_TYPE_INVALID_ARGS;
            *failure_text = "no bad keys";
            return;
        }
        response.set_kvalue("echo of " + request.key());
    }
};

// What a transaction's completion saw.
struct outcome {
    // The starting code of -1 differs from the success code 0, so a completion that never ran
    // cannot pass for a success.
    bool done = false;
    int32_t code = -1;
    std::string text;
    std::string value;
};
using kv_transaction = kest_rpc_channel_transaction_cb_1arg<kv, kv, outcome>;

// Runs for success, failure and time-out alike. A transaction that ends without an answer has no
// response, hence the check before reading the value.
void record(kv_transaction* t, outcome* out) {
    out->done = true;
    out->code = t->failure_code;
    out->text = t->failure_text;
    if (t->response) out->value = t->response->kvalue();
}

// The tests pass the returned pointer to tx_own_and_send_transaction and do not delete it
// themselves. The outcome is written when the transaction ends, so it must still exist then. A
// time-out of -1 means that the transaction waits without limit.
kv_transaction* request(const char* service, const char* key, outcome* out, int32_t timeout_ms = 15000) {
    auto* t = new kv_transaction(service, record, out, timeout_ms);
    t->request.set_key(key);
    return t;
}

// Collects the keepalive callbacks. The callback is a plain function with a context pointer, so on
// is static and gets its object back from self.
struct keepalive_log {
    struct call {
        bool failed;
        int32_t observed, observed_average, peer, peer_average;
    };
    std::vector<call> calls;
    static void on(void* self, bool failed, int32_t a, int32_t b, int32_t c, int32_t d) {
        static_cast<keepalive_log*>(self)->calls.push_back({failed, a, b, c, d});
    }
};

}  // namespace

// Each service name has one handler. A second registration under the same name returns 0 and the
// first handler stays in place, which the empty second_seen confirms. Messages that fit no handler
// are dropped with a log entry.
TEST(channel_interface, packets_reach_their_handler_only) {
    kest_rpc_channel_interface client, server;
    std::vector<std::string> seen, second_seen;
    ASSERT_EQ(server.register_packet_handler(new text_collector("text_block", &seen)), 1);

    log_capture log;
    EXPECT_EQ(server.register_packet_handler(new text_collector("text_block", &second_seen)), 0);
    EXPECT_EQ(server.register_packet_handler(new text_collector(nullptr, &second_seen)), 0);

    kest_client_rpc::text_block text;
    // The explicit length of 8 keeps the zero byte and the five letters after it. With the 11
    // characters of "text_block:" in front, the collector must report 19 characters.
    text.set_text(std::string("hi\0there", 8));
    ASSERT_EQ(client.tx_send_packet("text_block", text), 1);
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    // Taken from the queue by hand, so that the header can be checked before the server gets the
    // message.
    ASSERT_TRUE(client.tx_take(&info, &payload, &length));
    EXPECT_EQ(info->proto_name(), "kest_client_rpc.text_block");
    EXPECT_EQ(info->rpc_service_name(), "text_block");
    EXPECT_EQ(info->message_type(), kest_rpc::RPC_MESSAGE_TYPE_PACKET);
    server.rx_store_block(*info, payload.get(), length);

    // Two messages that must not reach a handler: a registered service with the wrong message
    // type, and a service nobody registered.
    kest_client_rpc::version_info wrong_type;
    client.tx_send_packet("text_block", wrong_type);
    client.tx_send_packet("nobody", text);
    deliver(client, server);
    // A header without a message type set.
    kest_frameinfo bogus;
    server.rx_store_block(bogus, nullptr, 0);

    EXPECT_EQ(seen, std::vector<std::string>{std::string("text_block:hi\0there", 19)});
    EXPECT_TRUE(second_seen.empty());
    std::string reports = log.text();
    for (const char* expected :
         {"kest_rpc_channel_interface.sanity Error in kest_rpc_channel_interface::register_packet_handler(), duplicate "
          "service name 'text_block'.",
          "Error in kest_rpc_channel_interface::register_packet_handler(), null service name?",
          "kest_rpc_channel_interface.perr Error in kest_rpc_channel_packet_handler::try_extract_proto(), expected proto "
          "type 'kest_client_rpc.text_block', got type 'kest_client_rpc.version_info'.",
          "kest_rpc_channel_interface.pwarn Warning in kest_rpc_channel_interface::handle_received_packet(), unknown "
          "packet service name 'nobody'.",
          "Error in kest_rpc_channel_interface::rx_store_block(), got bogus message type?"})
        EXPECT_NE(reports.find(expected), std::string::npos) << expected << "\n" << reports;
}

// Every request gets exactly one reply, whether it is served, refused by the handler or sent to an
// unknown service. An error reply completes the transaction too, so none is left pending.
TEST(channel_interface, transactions_get_responses_and_error_responses) {
    kest_rpc_channel_interface client, server;
    ASSERT_EQ(server.register_transaction_handler(new echo_service), 1);
    outcome good, refused, unknown;
    ASSERT_EQ(client.tx_own_and_send_transaction(request("echo", "hello", &good)), 1);
    ASSERT_EQ(client.tx_own_and_send_transaction(request("echo", "bad", &refused)), 1);
    ASSERT_EQ(client.tx_own_and_send_transaction(request("nothing/here", "x", &unknown)), 1);
    EXPECT_EQ(client.pending_transactions(), 3u);

    log_capture log;
    // The three replies are now queued in the server; the client's outcomes change with the next
    // delivery.
    EXPECT_EQ(deliver(client, server), 3);
    EXPECT_EQ(deliver(server, client), 3);
    EXPECT_TRUE(good.done);
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.value, "echo of hello");
    EXPECT_EQ(refused.code, kest_rpc::RPC_FAILURE_TYPE_INVALID_ARGS);
    EXPECT_EQ(refused.text, "no bad keys");
    EXPECT_EQ(unknown.code, kest_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME);
    EXPECT_EQ(unknown.text, "Unknown transaction service name");
    EXPECT_EQ(client.pending_transactions(), 0u);
    EXPECT_NE(log.text().find("Warning in kest_rpc_channel_interface::handle_received_transaction(), unknown "
                              "transaction service name 'nothing/here'."),
              std::string::npos);
}

// No peer takes part: the request headers are read straight from the send queue. The header
// carries the time-out as given, including -1, and ids count up by one from a start of at least 1.
TEST(channel_interface, request_frames_carry_ids_and_time_outs) {
    kest_rpc_channel_interface client;
    outcome a, b;
    client.tx_own_and_send_transaction(request("echo", "1", &a));
    client.tx_own_and_send_transaction(request("echo", "2", &b, -1));
    kest_frameinfo_ptr first, second;
    kest_byte_block payload;
    uint32_t length = 0;
    ASSERT_TRUE(client.tx_take(&first, &payload, &length));
    ASSERT_TRUE(client.tx_take(&second, &payload, &length));
    EXPECT_EQ(first->message_type(), kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
    EXPECT_EQ(first->proto_name(), "kest_client_rpc.generic_kv_event");
    EXPECT_EQ(first->transaction_timeout(), 15000);
    EXPECT_EQ(second->transaction_timeout(), -1);
    EXPECT_EQ(second->transaction_id(), first->transaction_id() + 1);
    EXPECT_GE(first->transaction_id(), 1u);
}

// Time-outs are counted in calls of keepalive_tick, each worth 1000 ms: 15000 ms run out at the
// fifteenth call, however fast the calls follow each other.
TEST(channel_interface, time_outs_and_late_responses) {
    kest_rpc_channel_interface client, server;
    server.register_transaction_handler(new echo_service);
    outcome slow, patient, unparsable;
    client.tx_own_and_send_transaction(request("echo", "slow", &slow));
    client.tx_own_and_send_transaction(request("echo", "patient", &patient, -1));
    deliver(client, server);  // answered, but the answers are held back

    // A request that cannot be extracted gets no answer at all.
    kest_frameinfo wrong;
    // Built by hand, because the client helper always sends the type the service expects.
    wrong.set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
    wrong.set_rpc_service_name("echo");
    wrong.set_proto_name("kest_client_rpc.text_block");
    wrong.set_transaction_id(999999);
    log_capture log;
    server.rx_store_block(wrong, nullptr, 0);
    EXPECT_NE(log.text().find("Error in kest_rpc_channel_transaction_handler::try_extract_proto(), expected proto type "
                              "'kest_client_rpc.generic_kv_event', got type 'kest_client_rpc.text_block'."),
              std::string::npos);

    for (int tick = 1; tick < 15; ++tick) client.keepalive_tick();
    EXPECT_FALSE(slow.done);
    client.keepalive_tick();  // the fifteenth
    EXPECT_TRUE(slow.done);
    EXPECT_EQ(slow.code, kest_rpc::RPC_FAILURE_TYPE_TIMEOUT);
    EXPECT_EQ(slow.text, "transaction timeout");

    // The reply to the timed-out transaction finds no pending id, so it is logged and its value
    // discarded. The transaction without a time-out is still waiting after fifteen ticks and takes
    // its reply normally.
    EXPECT_EQ(deliver(server, client), 2);  // two responses, no third
    EXPECT_EQ(slow.value, "");
    EXPECT_EQ(patient.value, "echo of patient");
    EXPECT_NE(log.text().find("pending transaction id"), std::string::npos);
    EXPECT_NE(log.text().find("not found, possibly timed out."), std::string::npos);

    outcome forever;
    client.tx_own_and_send_transaction(request("echo", "x", &forever, -1));
    // 200 ticks are far beyond the default time-out of 15.
    for (int tick = 0; tick < 200; ++tick) client.keepalive_tick();
    EXPECT_FALSE(forever.done);
}

// Disabling ends waiting transactions at once with the time-out code and refuses new packets and
// transactions. Replies to the other side's requests can still be sent.
TEST(channel_interface, disable_ends_pending_transactions_and_sending) {
    kest_rpc_channel_interface client;
    outcome pending;
    client.tx_own_and_send_transaction(request("echo", "x", &pending));
    log_capture log;
    client.disable();
    EXPECT_TRUE(pending.done);
    EXPECT_EQ(pending.code, kest_rpc::RPC_FAILURE_TYPE_TIMEOUT);

    kest_client_rpc::text_block text;
    EXPECT_EQ(client.tx_send_packet("text_block", text), 0);
    outcome refused;
    EXPECT_EQ(client.tx_own_and_send_transaction(request("echo", "x", &refused)), 0);
    // A transaction refused at sending does not run its completion, so the return value 0 is the
    // caller's only sign of the failure.
    EXPECT_FALSE(refused.done);
    EXPECT_NE(log.text().find("kest_rpc_channel_interface.softfail Warning in kest_rpc_channel_interface::tx_send_packet(), "
                              "service 'text_block', interface is disabled."),
              std::string::npos);

    // Responses still go out, and a missing failure code is mended.
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    // The request from before disable may still be queued; emptying the queue makes sure that the
    // next message taken is the failure response.
    while (client.tx_take(&info, &payload, &length)) {
    }
    kest_frameinfo req;
    req.set_transaction_id(77);
    // Code 0 and a null text stand for a caller that gave no reason. The response then carries the
    // UNKNOWN type and a default text, because an error without a code could not be told from
    // success.
    client.send_transaction_failure_response(req, 0, nullptr);
    ASSERT_TRUE(client.tx_take(&info, &payload, &length));
    EXPECT_EQ(info->message_type(), kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE);
    EXPECT_EQ(info->transaction_id(), 77u);
    EXPECT_EQ(info->failure_type(), kest_rpc::RPC_FAILURE_TYPE_UNKNOWN);
    EXPECT_EQ(info->failure_message(), "(caller did not specify an error code)");
    EXPECT_EQ(length, 0u);
    EXPECT_NE(log.text().find("send_transaction_failure_response(), no failure code set."), std::string::npos);
}

namespace {

// One side whose clock the test sets, pinging a real peer interface.
struct ping_rig {
    // Only the client uses this clock, so a round trip lasts exactly as long as the test moves now
    // forward.
    int64_t now = 1000000;
    kest_rpc_channel_interface client, server;
    keepalive_log keepalive;
    ping_rig() {
        // The clock captures this and the callback holds a pointer to keepalive, so a rig must
        // stay where it was built and not be copied.
        client.set_clock([this] { return now; });
        client.set_keepalive_callback(keepalive_log::on, &keepalive);
    }
    // Ticks until a ping is queued; returns the ticks taken.
    int tick_until_ping() {
        // The limit of 40 lies above the longest expected interval of 33 ticks, so -1 means that
        // no ping came.
        for (int ticks = 1; ticks <= 40; ++ticks) {
            client.keepalive_tick();
            if (client.tx_pending()) return ticks;
        }
        return -1;
    }
    // Answers the queued ping after round_trip_ms with the given peer latency.
    void answer(int64_t round_trip_ms, int32_t peer_latency) {
        // Builds the response by hand instead of asking a server, which lets a test choose both
        // the round trip and the latency the peer reports. The copied transaction id is what
        // connects the response to the waiting ping.
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        uint32_t length = 0;
        ASSERT_TRUE(client.tx_take(&info, &payload, &length));
        ASSERT_EQ(info->rpc_service_name(), "rpc/ping");
        kest_frameinfo response;
        response.set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
        response.set_transaction_id(info->transaction_id());
        response.set_proto_name("kest_server_rpc.keepalive_info");
        kest_server_rpc::keepalive_info body;
        body.set_latency_ms(peer_latency);
        std::string bytes = body.SerializeAsString();
        // Moved after the ping was queued and before the response arrives, so the client measures
        // exactly round_trip_ms.
        now += round_trip_ms;
        client.rx_store_block(response, reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<uint32_t>(bytes.size()));
    }
};

}  // namespace

// The first ping comes after exactly 30 ticks. Later intervals may vary by up to three ticks
// either way, so the test checks a range over twenty rounds.
TEST(keepalive, ping_countdown) {
    ping_rig rig;
    EXPECT_EQ(rig.tick_until_ping(), 30);
    for (int round = 0; round < 20; ++round) {
        rig.answer(5, 0);
        int ticks = rig.tick_until_ping();
        EXPECT_GE(ticks, 27);
        EXPECT_LE(ticks, 33);
    }
}

// The first value becomes the average; after that the new average is (3 * old + new) / 4, rounded
// down. Observed: (300 + 200) / 4 = 125, then (375 + 200) / 4 = 143. Peer: (120 + 80) / 4 = 50,
// then 57, 47 and 40.
TEST(keepalive, latency_figures_and_their_averages) {
    ping_rig rig;
    struct step {
        int64_t round_trip;
        int32_t peer;
        int32_t observed, observed_average, peer_latency, peer_average;
    } steps[] = {
        {100, 40, 100, 100, 40, 40},
        {200, 80, 200, 125, 80, 50},
        {200, 80, 200, 143, 80, 57},
        {0, 20, 200, 143, 20, 47},        // bogus round trip: only the peer figures move
        {1000001, 20, 200, 143, 20, 40},  // likewise
    };
    for (const step& s : steps) {
        // A new capture for each step, so that a report from an earlier step cannot satisfy the
        // check.
        log_capture log;
        rig.tick_until_ping();
        rig.answer(s.round_trip, s.peer);
        ASSERT_FALSE(rig.keepalive.calls.empty());
        auto c = rig.keepalive.calls.back();
        EXPECT_FALSE(c.failed);
        EXPECT_EQ(c.observed, s.observed) << s.round_trip;
        EXPECT_EQ(c.observed_average, s.observed_average) << s.round_trip;
        EXPECT_EQ(c.peer, s.peer_latency) << s.round_trip;
        EXPECT_EQ(c.peer_average, s.peer_average) << s.round_trip;
        bool bogus = s.round_trip == 0 || s.round_trip > 1000000;
        std::string report = "kest_server_rpc_socket.pwarn kest_rpc_channel_interface::update_my_latency() - bogus rpc "
                             "keepalive latency of " + std::to_string(s.round_trip) + " ms";
        EXPECT_EQ(log.text().find(report) != std::string::npos, bogus) << log.text();
    }
    // The two bogus round trips have left the last good figures in place.
    EXPECT_EQ(rig.client.observed_latency(), 200);
    EXPECT_EQ(rig.client.observed_average(), 143);
}

// First a ping is passed to the real server interface, to check what both sides tell each other;
// then a ping is left unanswered, to check how a failure is reported.
TEST(keepalive, peers_answer_pings_with_their_latency_and_failures_are_told) {
    ping_rig rig;
    rig.tick_until_ping();
    // Gives the client a measured latency of 100 ms, which the next ping has to carry.
    rig.answer(100, 0);
    // The ping request carries this side's latency; the peer's service answers with its own.
    rig.tick_until_ping();
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    ASSERT_TRUE(rig.client.tx_take(&info, &payload, &length));
    kest_server_rpc::keepalive_info sent;
    ASSERT_TRUE(sent.ParseFromArray(payload.get(), static_cast<int>(length)));
    EXPECT_EQ(sent.latency_ms(), 100);
    // The ping was taken from the queue to read it, so it is handed on by hand. The server's
    // answer waits in its queue while the client's clock moves on by 30 ms.
    rig.server.rx_store_block(*info, payload.get(), length);
    rig.now += 30;
    EXPECT_EQ(deliver(rig.server, rig.client), 1);
    EXPECT_EQ(rig.client.observed_latency(), 30);
    EXPECT_EQ(rig.client.peer_latency(), 0);  // the server has not measured anything yet

    // A ping nobody answers fails at its fifteenth tick.
    log_capture log;
    debug_level = 3;
    size_t before = rig.keepalive.calls.size();
    rig.tick_until_ping();
    // Fifteen ticks are fewer than the shortest ping interval of 27, so no second ping is sent
    // meanwhile and exactly one new callback is expected.
    for (int i = 0; i < 15; ++i) rig.client.keepalive_tick();
    ASSERT_EQ(rig.keepalive.calls.size(), before + 1);
    EXPECT_TRUE(rig.keepalive.calls.back().failed);
    // A failed ping measures nothing, so the callback repeats the last observed latency.
    EXPECT_EQ(rig.keepalive.calls.back().observed, 30);
    EXPECT_NE(log.text().find("kest_server_rpc_socket.info rpc interface keepalive failed, code 30 'transaction timeout'."),
              std::string::npos)
        << log.text();
}
