// The recording: JSON lines as the tests of the client read them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "recorder.h"
#include "world_text.h"

namespace {

TEST(recorder_test, json_strings_escape_control_bytes_and_invalid_utf8) {
    // The string with a zero byte is built with its length, 3, because construction from a plain
    // literal would stop at the zero and test only "a".
    const std::pair<std::string, std::string> cases[] = {
        {"look\n", "\"look\\n\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {std::string("\x03\x1a\x7f\t\r", 5), "\"\\u0003\\u001a\\u007f\\t\\r\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // valid UTF-8 kept
        {"\xff\xc3", "\"\\u00ff\\u00c3\""},                               // invalid bytes escaped
        {"\xe0\x80\x80", "\"\\u00e0\\u0080\\u0080\""},                   // overlong form
        {std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(json_string(in), want);
}

// The second argument selects the message type: 1 gives "packet" and 2 gives
// "transaction_request". Fields appear in the order they were set.
TEST(recorder_test, record_lines_list_fields_and_mask_hidden_input) {
    devserver_message version("versioninfo");
    version.set("client_version", "1.105-w32-rc1").set("client_protocol", "zClient");
    EXPECT_EQ(record_line(2, 1, "kest_client_rpc.version_info", version, false),
              "{\"connection\":2,\"service\":\"versioninfo\",\"message_type\":\"packet\","
              "\"proto_name\":\"kest_client_rpc.version_info\","
              "\"fields\":{\"client_version\":\"1.105-w32-rc1\",\"client_protocol\":\"zClient\"}}");

    // The hidden flag is true here as well, yet the expected line has no mask and no "hidden"
    // member, unlike the text block below.
    devserver_message ping("rpc/ping");
    ping.set("latency_ms", 12);
    EXPECT_EQ(record_line(1, 2, "kest_server_rpc.keepalive_info", ping, true),
              "{\"connection\":1,\"service\":\"rpc/ping\",\"message_type\":\"transaction_request\","
              "\"proto_name\":\"kest_server_rpc.keepalive_info\",\"fields\":{\"latency_ms\":12}}");

    devserver_message password("text_block");
    password.set("text", "hunter2\n");
    std::string line = record_line(1, 1, "kest_client_rpc.text_block", password, true);
    EXPECT_EQ(line.find("hunter2"), std::string::npos);
    // Seven characters become seven asterisks and the line feed stays, so the length and end of
    // the typed line remain readable in the recording.
    EXPECT_NE(line.find("\"text\":\"*******\\n\"}"), std::string::npos);
    EXPECT_NE(line.find(",\"hidden\":true}"), std::string::npos);
}

// Each step builds on the state left by the one before, so the order of the calls matters.
TEST(recorder_test, echo_tracker_follows_iac_sequences_across_messages_and_login) {
    echo_tracker t;
    auto text = [](const std::string& s) {
        devserver_message m("text_block");
        m.set("text", s);
        return m;
    };
    t.server_sent(text("Password: " + echo_off));
    EXPECT_TRUE(t.hidden());
    t.server_sent(text("\n" + echo_on));
    EXPECT_FALSE(t.hidden());
    // Split between two messages.
    t.server_sent(text("x\xff"));
    // The first message ended in 0xff, which opens a telnet command. The tracker has to keep that
    // half-read state until the command and option bytes arrive here.
    t.server_sent(text("\xfe\x01"));
    EXPECT_TRUE(t.hidden());
    // WILL ECHO and a DONT of another option change nothing.
    t.server_sent(text("\xff\xfb\x01\xff\xfd\x03"));
    EXPECT_TRUE(t.hidden());
    devserver_message login("kvp");
    login.set("key", "login").set("kvalue", "Bob");
    // Input is still hidden at this point, so the login message alone must clear it, without an
    // echo_on.
    t.server_sent(login);
    EXPECT_FALSE(t.hidden());
}

TEST(recorder_test, file_gets_one_flushed_line_per_message) {
    char path[] = "/tmp/devserver_record_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used only to reserve a unique name; the recorder opens the file itself by path.
    close(fd);
    message_recorder r;
    ASSERT_TRUE(r.open(path));
    devserver_message m("text_block");
    m.set("text", "look\n");
    r.record(1, 1, "kest_client_rpc.text_block", m, false);
    r.record(1, 1, "kest_client_rpc.text_block", m, false);
    std::ifstream in(path);  // readable before the recorder closes
    std::string a, b, c;
    EXPECT_TRUE(std::getline(in, a));
    EXPECT_TRUE(std::getline(in, b));
    // The failed third read proves that two records gave exactly two lines.
    EXPECT_FALSE(std::getline(in, c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"fields\":{\"text\":\"look\\n\"}"), std::string::npos);
    unlink(path);

    message_recorder bad;
    EXPECT_FALSE(bad.open("/nonexistent/dir/record.jsonl"));
}

}  // namespace
