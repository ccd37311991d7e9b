// Scenario scripts: parsing, and the runner against a recording stand-in for the connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdlib.h>
#include <string>
#include <vector>

#include "scenario_runner.h"
#include "scenario_script.h"
#include "soak_messages.h"

namespace {

// The source mixes comments, blank lines, indentation, a CRLF ending and both quoted and bare
// values, so one parse covers the forms together.
TEST(scenario_script_test, parses_every_step_and_value_form) {
    const char* source =
        "# greeting\n"
        "\n"
        "text \"Hello\\n\\e[1m\\xff\\xfe\\x01\"\n"
        "send kvp key=login kvalue=Bob int_value=-3\n"
        "send music channel_name=ambient op=HARD_START_PLAYOUT filename=\"music/a b.ogg\" loop=0x1\n"
        "send xp2l progress=[100,250,1000]\n"
        "  wait_command look at me  \n"
        "wait_command \"  padded \"\n"
        "wait_message versioninfo\r\n"
        "sleep 250\n"
        "pings off\n"
        "timeout 5000\n"
        "close\n";
    scenario_script s;
    std::string error;
    ASSERT_TRUE(parse_scenario_script(source, &s, &error)) << error;
    // The comment and the blank line produce no step, which leaves eleven.
    ASSERT_EQ(s.steps.size(), 11u);

    EXPECT_EQ(s.steps[0].message.service, "text_block");
    // The explicit length counts 5 letters, a line feed, the escape byte, 3 characters of "[1m"
    // and 3 telnet bytes, 13 in all. Script escapes such as \e are decoded by the parser, since
    // the C++ literal doubles their backslashes.
    EXPECT_EQ(s.steps[0].message.text("text"), std::string("Hello\n\x1b[1m\xff\xfe\x01", 13));
    EXPECT_EQ(s.steps[0].line, 3);
    EXPECT_EQ(s.steps[1].message.text("kvalue"), "Bob");
    EXPECT_EQ(s.steps[1].message.number("int_value"), -3);
    // The script gives an enumerator by name, and the parser stores its number.
    EXPECT_EQ(s.steps[2].message.number("op"), 11);
    EXPECT_EQ(s.steps[2].message.text("filename"), "music/a b.ogg");
    EXPECT_EQ(s.steps[2].message.number("loop"), 1);
    EXPECT_EQ(s.steps[3].message.find("progress")->list, (std::vector<uint32_t>{100, 250, 1000}));
    EXPECT_EQ(s.steps[4].op, scenario_op::wait_command);
    // A bare argument loses the spaces around it but keeps those between words; the quoted one
    // below keeps its padding.
    EXPECT_EQ(s.steps[4].text, "look at me");
    EXPECT_EQ(s.steps[5].text, "  padded ");
    EXPECT_EQ(s.steps[6].op, scenario_op::wait_message);
    // This script line ends in CRLF, and the carriage return must not become part of the service
    // name, or the wait would never match.
    EXPECT_EQ(s.steps[6].text, "versioninfo");
    EXPECT_EQ(s.steps[7].number, 250);
    EXPECT_EQ(s.steps[8].op, scenario_op::pings);
    // The switch is held in the step's number field, with 0 for off.
    EXPECT_EQ(s.steps[8].number, 0);
    EXPECT_EQ(s.steps[9].number, 5000);
    EXPECT_EQ(s.steps[10].op, scenario_op::close);
}

TEST(scenario_script_test, reports_the_line_and_reason_of_a_bad_step) {
    // Each script has one bad line, and the whole message is compared. The service versioninfo is
    // refused for send although wait_message accepts it, because the two steps allow different
    // services. A quoted "5" is refused for a number field, so quotes mark a value as text. The
    // chunk size is checked before the file is read: a missing file with chunk 0 reports the
    // chunk.
    const std::pair<const char*, const char*> cases[] = {
        {"send nosuch key=1", "line 1: unknown service 'nosuch'"},
        {"send versioninfo client_version=x", "line 1: unknown service 'versioninfo'"},
        {"# ok\nsend kvp colour=red", "line 2: service 'kvp' has no field 'colour'"},
        {"send hpbar hp=lots", "line 1: field 'hp' needs a number, got 'lots'"},
        {"send hpbar hp=\"5\"", "line 1: field 'hp' needs a number, got '5'"},
        {"send xp2l progress=[1,x]", "line 1: field 'progress' needs a list like [1,2,3], got '[1,x]'"},
        {"send kvp key", "line 1: expected FIELD=VALUE, got 'key'"},
        {"text \"open", "line 1: unterminated string"},
        {"text \"\\q\"", "line 1: unknown escape \\q"},
        {"text \"\\x4\"", "line 1: \\x needs two hex digits"},
        {"sleep soon", "line 1: expected milliseconds, got 'soon'"},
        {"sleep -1", "line 1: expected milliseconds, got '-1'"},
        {"pings maybe", "line 1: expected 'pings on' or 'pings off'"},
        {"close now", "line 1: unexpected text after 'close'"},
        {"fault sometimes", "line 1: expected 'fault corrupt', 'fault reset' or 'fault stall'"},
        {"dance", "line 1: unknown step 'dance'"},
        {"wait_message nosuch", "line 1: unknown service 'nosuch'"},
        {"flood", "line 1: flood needs a file"},
        {"flood /nonexistent/flood.txt", "line 1: cannot read '/nonexistent/flood.txt'"},
        {"flood /nonexistent/flood.txt 0", "line 1: expected a chunk of 1 to 65536 bytes, got '0'"},
        {"flood /nonexistent/flood.txt 65537", "line 1: expected a chunk of 1 to 65536 bytes, got '65537'"},
        {"flood /nonexistent/flood.txt 12 34", "line 1: unexpected text after 'flood'"},
    };
    for (const auto& [source, want] : cases) {
        scenario_script s;
        std::string error;
        EXPECT_FALSE(parse_scenario_script(source, &s, &error)) << source;
        EXPECT_EQ(error, want) << source;
    }
    scenario_script s;
    std::string error;
    // A script that cannot be read has no line to blame, so this message lacks the "line N:"
    // prefix.
    EXPECT_FALSE(load_scenario_script("/nonexistent/script.txt", &s, &error));
    EXPECT_EQ(error, "cannot read '/nonexistent/script.txt'");
}

// A relative flood path is resolved against the script's directory, not the working directory of
// the test; the third step uses an absolute path instead.
TEST(scenario_script_test, a_flood_reads_its_file_next_to_the_script_when_loaded) {
    char name[] = "/tmp/scenario_flood_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string dir = name;
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before the script is loaded.
    std::ofstream(dir + "/rooms.txt", std::ios::binary) << "\x1b[32mA room.\x1b[0m\n";
    std::ofstream(dir + "/with space.txt", std::ios::binary) << "x";
    std::ofstream(dir + "/script.txt") << "flood rooms.txt\nflood \"with space.txt\" 100\nflood " << dir
                                       << "/rooms.txt 1\n";
    scenario_script s;
    std::string error;
    bool loaded = load_scenario_script(dir + "/script.txt", &s, &error);
    // The directory goes before the assertions, since a failing ASSERT returns at once and would
    // leave it behind. The checks still work because the loaded steps hold the file contents
    // themselves.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].op, scenario_op::flood);
    EXPECT_EQ(s.steps[0].data, "\x1b[32mA room.\x1b[0m\n");
    // Without a second argument the step takes the default chunk size.
    EXPECT_EQ(s.steps[0].number, default_flood_chunk);
    EXPECT_EQ(s.steps[1].data, "x");
    EXPECT_EQ(s.steps[1].number, 100);
    EXPECT_EQ(s.steps[2].data, s.steps[0].data);
    EXPECT_EQ(s.steps[2].number, 1);
}

// Turns each action of the runner into one string in a single list, so a test can compare both
// what was done and in which order. Nothing is sent, and answers to pings have to be fed to the
// runner by the test.
class recording_actions : public scenario_actions {
public:
    void send(const devserver_message& m) override { events.push_back("send " + m.service); }
    void flood(const std::string& data, int32_t chunk) override {
        events.push_back("flood " + data + " in " + std::to_string(chunk));
    }
    void answer_pings(bool on) override { events.push_back(on ? "pings on" : "pings off"); }
    void close() override { events.push_back("close"); }
    // The fault kind is recorded as its enumerator's number.
    void fault(scenario_fault kind) override { events.push_back("fault " + std::to_string(static_cast<int>(kind))); }
    void failed(const std::string& reason) override { events.push_back("failed " + reason); }
    void soak_sync(int64_t sent, int64_t total) override {
        events.push_back("sync " + std::to_string(sent) + "/" + std::to_string(total));
    }
    std::vector<std::string> events;
};

// Builds the message for a typed line. The line feed is added here, as a client sends it, and the
// runner has to strip it before comparing commands.
devserver_message typed(const std::string& line) {
    devserver_message m("text_block");
    m.set("text", line + "\n");
    return m;
}

// The runner gets the time as an argument in each call, so the test moves the clock by hand and
// never sleeps.
TEST(scenario_runner_test, steps_wait_for_commands_and_time) {
    scenario_script s;
    std::string error;
    ASSERT_TRUE(parse_scenario_script("text hi\n"
                                      "wait_message versioninfo\n"
                                      "wait_command look\n"
                                      "send kvp key=dirs int_value=1\n"
                                      "sleep 1000\n"
                                      "pings off\n"
                                      "close\n",
                                      &s, &error))
        << error;
    recording_actions a;
    scenario_runner r(s, a);

    // Messages that arrive before their waits are kept and match later, in order.
    r.received(devserver_message("versioninfo"), 0);
    r.received(typed("look"), 0);
    // Both waits are already satisfied by the stored messages, so start runs through them and
    // stops at the sleep. That begins at 10 and therefore ends at 10 + 1000 = 1010.
    r.start(10);
    EXPECT_EQ(a.events, (std::vector<std::string>{"send text_block", "send kvp"}));
    // One millisecond before the end nothing may happen.
    r.tick(1009);
    EXPECT_EQ(a.events.size(), 2u);
    r.tick(1010);
    // Once the sleep is over, the steps behind it run in the same tick, up to the end of the
    // script.
    EXPECT_EQ(a.events, (std::vector<std::string>{"send text_block", "send kvp", "pings off", "close"}));
    EXPECT_TRUE(r.finished());
}

TEST(scenario_runner_test, a_wait_skips_other_lines_and_fails_after_its_timeout) {
    scenario_script s;
    std::string error;
    ASSERT_TRUE(parse_scenario_script("timeout 500\nwait_command north\ntext done\nwait_command never\n", &s, &error));
    recording_actions a;
    scenario_runner r(s, a);
    r.start(0);
    r.received(typed("south"), 100);
    // The match at 200 sends the text and starts the wait for "never" in the same call.
    r.received(typed("north\r"), 200);  // a carriage return before the line feed is not part of the command
    EXPECT_EQ(a.events, std::vector<std::string>{"send text_block"});
    // The 500 ms limit belongs to each wait, not to the script: the second wait began at 200 and
    // expires at 700. Measured from the start of the script, it would have failed already by 650.
    r.tick(650);
    EXPECT_FALSE(r.finished());
    r.tick(700);
    ASSERT_EQ(a.events.size(), 2u);
    EXPECT_EQ(a.events[1], "failed script line 4: timed out waiting for command 'never'");
    EXPECT_TRUE(r.finished());
}

// A flood is followed by a ping, and its answer shows that the client has worked through the data.
// The script moves on only when that answer arrives.
TEST(scenario_runner_test, a_flood_ends_with_the_answer_to_its_ping_or_fails) {
    struct flood_case {
        const char* name;
        bool answer;      // the ping comes back (ok or failed) before the timeout
        bool ok;
        std::vector<std::string> after;  // events after the flood was sent
    };
    const flood_case cases[] = {
        {"answered", true, true, {"send text_block"}},
        {"ping failed", true, false, {"failed script line 2: the ping after the flood failed"}},
        {"no answer", false, false, {"failed script line 2: timed out waiting for the answer to the flood"}},
    };
    for (const flood_case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario_script s;
        std::string error;
        // The parser needs a readable file, and /dev/null serves as an empty one. The real data is
        // put into step 1 below, as step 0 is the timeout, before the runner is made.
        ASSERT_TRUE(parse_scenario_script("timeout 1000\nflood /dev/null 7\ntext after\n", &s, &error)) << error;
        s.steps[1].data = "abc\n";
        recording_actions a;
        scenario_runner r(s, a);
        r.start(0);
        // Neither a typed line nor time short of the limit may end the flood, so the list still
        // has one event.
        r.received(typed("look"), 10);
        r.tick(500);
        EXPECT_EQ(a.events, std::vector<std::string>{"flood abc\n in 7"});
        if (c.answer) r.flood_answered(c.ok, 600);
        // The flood started at 0 with a limit of 1000, so this tick expires it in the case without
        // an answer. In the other two cases the script has already ended and the tick must add
        // nothing.
        r.tick(1000);
        std::vector<std::string> expected{"flood abc\n in 7"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(a.events, expected);
        EXPECT_TRUE(r.finished());
        r.flood_answered(true, 1100);  // a late answer changes nothing
        EXPECT_EQ(a.events, expected);
    }
}

}  // namespace

// A batch counts as done only when its ping is answered, so the number of messages under way stays
// bounded by the batch size.
TEST(scenario_runner_test, a_soak_sends_its_mixed_messages_in_batches_each_waiting_for_its_ping) {
    scenario_script s;
    std::string error;
    ASSERT_TRUE(parse_scenario_script("soak 25 10\ntext done\n", &s, &error)) << error;
    recording_actions a;
    scenario_runner r(s, a);
    r.start(0);
    // Ten messages and one sync make 11 events. The second batch must not start before the first
    // answer.
    ASSERT_EQ(a.events.size(), 11u);
    EXPECT_EQ(a.events.back(), "sync 10/25");
    r.flood_answered(true, 10);
    r.flood_answered(true, 20);
    // 25 messages in batches of 10 split into 10, 10 and 5. With one sync each, that gives 11 + 11
    // + 6 = 28 events, and the sync reports the running total.
    ASSERT_EQ(a.events.size(), 11u + 11u + 6u);
    EXPECT_EQ(a.events.back(), "sync 25/25");
    // The last batch also waits for its answer; only then does the text step run.
    r.flood_answered(true, 30);
    EXPECT_EQ(a.events.back(), "send text_block");
    EXPECT_TRUE(r.finished());

    // Every kind of message in the cycle goes out, each a service the client handles.
    std::set<std::string> services;
    // Ten indices give seven distinct services, so some of them occur more than once.
    for (int64_t i = 0; i < 10; i++) services.insert(soak_message(i).service);
    EXPECT_EQ(services, (std::set<std::string>{"text_block", "hpbar", "channelsend", "sound", "enemyhp", "xp2l",
                                               "skystate"}));
    EXPECT_NE(soak_message(3).text("text").find(";smap;"), std::string::npos);

    // A batch whose ping goes unanswered fails the script after the timeout.
    recording_actions b;
    scenario_runner stalled(s, b);
    stalled.start(0);
    // The script has no timeout step, so the default limit applies, counted from the start at 0.
    stalled.tick(scenario_runner::default_timeout_ms);
    EXPECT_TRUE(stalled.finished());
    EXPECT_NE(b.events.back().find("timed out waiting for the answer to a soak batch"), std::string::npos);
}
