// The speech policy fed as the main window feeds it, with a recorder in
// place of the speech service: what is said, at which priority, and when.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/speech_policy.h"

namespace {

// "T:" text priority, "M:" message priority, "cancel".
class recorder : public kest_speech_output {
public:
    // Holds each call in the order the policy made it, cancels included, so a comparison with it
    // checks order as well as content.
    std::vector<std::string> said;
    void say(kest_speech_priority priority, std::string_view text) override {
        // Anything that is not message priority is recorded as "T:".
        said.push_back((priority == kest_speech_priority::message ? "M:" : "T:") + std::string(text));
    }
    void cancel() override { said.push_back("cancel"); }
};

// Two ticks without news: whatever was held is spoken by then.
void quiet(kest_speech_policy& p, std::string_view open_line = "") {
    // The first tick may still find news since the tick before. The second gets the same open line
    // and no new lines, so the policy sees that the text has stopped and lets it go.
    p.tick(open_line);
    p.tick(open_line);
}

std::string numbered_lines(int from, int to) {
    // Both ends are included, and the newline goes before every line but the first, so the result
    // matches a joined message with no trailing newline.
    std::string out;
    for (int i = from; i <= to; ++i) out += (out.empty() ? "" : "\n") + std::string("line ") + std::to_string(i);
    return out;
}

struct policy_case {
    const char* name;
    std::function<void(kest_speech_policy&)> feed;
    // The whole recording must equal this list, so an unexpected extra message or cancel fails the
    // case too.
    std::vector<std::string> expected;
};

const policy_case cases[] = {
    {"lines of one tick are one message",
     [](kest_speech_policy& p) {
         // The empty line leaves no gap, and the spaces around the third are trimmed before the
         // two are joined with a newline.
         p.game_line("You hit the dummy.");
         p.game_line("");
         p.game_line("  The dummy sways. ");
         quiet(p);
     },
     {"T:You hit the dummy.\nThe dummy sways."}},
    {"text still arriving is held until a tick brings nothing",
     [](kest_speech_policy& p) {
         // Each tick here finds a new line, so nothing is said until the quiet ticks, and the
         // three lines come out as one message. The open line "tw" was still growing and is never
         // spoken.
         p.game_line("one");
         p.tick("");
         p.game_line("two");
         p.tick("tw");
         p.game_line("three");
         quiet(p);
     },
     {"T:one\ntwo\nthree"}},
    {"a prompt is spoken when it stops growing, and its line is not spoken again",
     [](kest_speech_policy& p) {
         // "Pass" grows into "Password: ", so only the third tick, which sees no change, speaks
         // it. The completed line then adds nothing to what was said.
         p.tick("Pass");
         p.tick("Password: ");
         p.tick("Password: ");
         p.game_line("Password: ");
         quiet(p);
     },
     {"T:Password:"}},
    {"the rest of a prompt's line is spoken alone",
     [](kest_speech_policy& p) {
         // The prompt has been spoken by the time its line is complete, so that part is taken off
         // the front and only "Zed" is left.
         quiet(p, "What is your name? ");
         p.game_line("What is your name? Zed");
         quiet(p);
     },
     {"T:What is your name?", "T:Zed"}},
    {"a flood is cut to its last lines",
     [](kest_speech_policy& p) {
         // Only the last four lines survive: 500 - 4 = 496 skipped. The cancel goes out ahead of
         // the shortened text.
         for (int i = 1; i <= 500; ++i) p.game_line("line " + std::to_string(i));
         quiet(p);
     },
     {"cancel", "T:(496 lines skipped)\n" + numbered_lines(497, 500)}},
    {"the count of a flood goes on across other messages' runs",
     [](kest_speech_policy& p) {
         for (int i = 1; i <= 100; ++i) p.game_line("line " + std::to_string(i));
         p.notice("Lag.\n");
         for (int i = 101; i <= 103; ++i) p.game_line("line " + std::to_string(i));
         quiet(p);
     },
     {"cancel", "T:(96 lines skipped)\n" + numbered_lines(97, 100), "M:Lag.", "T:" + numbered_lines(101, 103)}},
    {"flood_lines lines are no flood",
     [](kest_speech_policy& p) {
         // Eight lines are still spoken in full, with neither a cancel nor a skipped count.
         for (int i = 1; i <= 8; ++i) p.game_line("line " + std::to_string(i));
         quiet(p);
     },
     {"T:" + numbered_lines(1, 8)}},
    {"a notice between game lines is spoken at the higher priority, in order",
     [](kest_speech_policy& p) {
         // Lines between begin_client_text and end_client_text are the client's own output and are
         // not spoken as game text. The same words reach the policy through notice, so "Connection
         // lost." is heard once, at message priority.
         p.game_line("You rest.");
         p.begin_client_text("");
         p.game_line("");
         p.game_line("Connection lost.");
         p.end_client_text("");
         p.notice("\n\nConnection lost.\n");
         p.game_line("Welcome back.");
         quiet(p);
     },
     {"T:You rest.", "M:Connection lost.", "T:Welcome back."}},
    {"a notice after a prompt speaks the prompt first and leaves the notice out of the game text",
     [](kest_speech_policy& p) {
         // One tick is not enough to speak the prompt, so it is still pending when the notice
         // comes and has to go out first. The text given to end_client_text is the client's part
         // of the open line, so the later game_line that completes it stays silent.
         p.tick("By what name are you known? ");
         p.begin_client_text("By what name are you known? ");
         p.game_line("By what name are you known? ");
         p.end_client_text("Warning - network lag");
         p.notice("\n\nWarning - network lag");
         p.game_line("Warning - network lag");
         quiet(p);
     },
     {"T:By what name are you known?", "M:Warning - network lag"}},
    {"a notice written in pieces is one line",
     [](kest_speech_policy& p) {
         // Pieces are joined exactly as they come until a newline ends the line. "Goodbye" has no
         // newline, yet the quiet ticks still bring it out, in the same message.
         p.notice("\n\nTo log in again, type '");
         p.notice("connect");
         p.notice("' or use the ");
         p.notice("File / Connect");
         p.notice(" menu option.\nGoodbye");
         quiet(p);
     },
     {"M:To log in again, type 'connect' or use the File / Connect menu option.\nGoodbye"}},
    {"quiet client text (the local echo) is not spoken",
     [](kest_speech_policy& p) {
         // No notice accompanies the echo, so nothing announces it. The open line ">look<" passed
         // at the end keeps its completed line silent as well.
         p.begin_client_text("");
         p.game_line("");
         p.end_client_text(">look<");
         p.game_line(">look<");
         p.game_line("The Training Yard");
         quiet(p);
     },
     {"T:The Training Yard"}},
    {"channel messages with their channel, except quiet channels",
     [](kest_speech_policy& p) {
         kest_speech_settings settings;
         settings.quiet_channels = {"trade"};
         p.set_settings(settings);
         // The message is trimmed before the channel name is put in front.
         p.channel_message("chat", " Bob: hello ");
         p.channel_message("trade", "Ann: selling a sword");
         quiet(p);
     },
     {"T:chat: Bob: hello"}},
    {"channel messages arriving together are one message, and can flood",
     [](kest_speech_policy& p) {
         // Different channels share one message, each line with its own channel name. The 200
         // lines that follow are cut like game text: 200 - 4 = 196 skipped.
         p.channel_message("chat", "Bob: hi");
         p.channel_message("trade", "Ann: wares");
         quiet(p);
         for (int i = 1; i <= 200; ++i) p.channel_message("chat", "Bob: " + std::to_string(i));
         quiet(p);
     },
     {"T:chat: Bob: hi\ntrade: Ann: wares", "cancel",
      "T:(196 lines skipped)\nchat: Bob: 197\nchat: Bob: 198\nchat: Bob: 199\nchat: Bob: 200"}},
    {"channels off",
     [](kest_speech_policy& p) {
         kest_speech_settings settings;
         settings.channels = false;
         p.set_settings(settings);
         p.channel_message("chat", "Bob: hello");
         quiet(p);
     },
     {}},
    {"game text off leaves notices and channels",
     [](kest_speech_policy& p) {
         kest_speech_settings settings;
         settings.game_text = false;
         p.set_settings(settings);
         p.game_line("You hit the dummy.");
         // The switch covers prompts too: this open line stops growing but is not spoken.
         quiet(p, "Password: ");
         p.notice("Connecting to server...\n");
         p.channel_message("chat", "Bob: hi");
         quiet(p);
     },
     {"M:Connecting to server...", "T:chat: Bob: hi"}},
    {"in the background nothing is spoken unless the player wants it",
     [](kest_speech_policy& p) {
         kest_speech_settings settings;
         settings.while_unfocused = false;
         p.set_settings(settings);
         p.set_focused(false);
         // A line that arrives without focus is dropped, not held back, so it does not turn up
         // once focus returns.
         p.game_line("unheard");
         quiet(p);
         p.set_focused(true);
         p.game_line("heard");
         quiet(p);
     },
     {"T:heard"}},
    {"cancel drops what is held and the open line as it stands",
     [](kest_speech_policy& p) {
         // The cancel reaches the output at once and the held line is lost. The open line seen by
         // the next tick counts as already spoken, so only the rest of it is said when the line
         // completes.
         p.game_line("held");
         p.cancel();
         quiet(p, "Password: ");
         p.game_line("Password: secret-free line");
         quiet(p);
     },
     {"cancel", "T:secret-free line"}},
    {"an answer interrupts",
     [](kest_speech_policy& p) { p.answer("health 150 of 300"); },
     {"cancel", "M:health 150 of 300"}},
    {"text that never pauses is spoken after max_held_ticks",
     [](kest_speech_policy& p) {
         // There is no quiet tick here: the last tick of the loop itself forces the text out. The
         // 25 lines, "tick 0" to "tick 24", are then cut as a flood, leaving four and 21 skipped.
         for (int i = 0; i < kest_speech_policy::max_held_ticks; ++i) {
             p.game_line("tick " + std::to_string(i));
             p.tick("");
         }
     },
     {"cancel", "T:(21 lines skipped)\ntick 21\ntick 22\ntick 23\ntick 24"}},
    {"vitals warn once at each mark until they rise again",
     [](kest_speech_policy& p) {
         // 50 is not below the mark, so 49 gives the first warning and 24 the second. Rising to 30
         // arms the 25 mark again, so 20 warns once more; 60 arms both, and 45 warns at 50.
         const int hp[] = {100, 50, 49, 40, 24, 10, 30, 20, 60, 45};
         for (int value : hp) p.vitals(value, 100, 80, 80, 90, 90);
         p.vitals(5, 0, 80, 80, 90, 90);  // no maximum: no warning
         quiet(p);
     },
     {"M:health below 50 percent, 49 of 100", "M:health below 25 percent, 24 of 100",
      "M:health below 25 percent, 20 of 100", "M:health below 50 percent, 45 of 100"}},
    {"a fall past both marks at once warns once, for mana and movement too",
     [](kest_speech_policy& p) {
         // 10 of 80 is 12.5 percent, below both marks in the first report, and only the lower one
         // is announced. The repeated mana value stays silent, while 44 of 90 falls just under
         // half.
         p.vitals(300, 300, 10, 80, 90, 90);
         p.vitals(300, 300, 10, 80, 44, 90);
         quiet(p);
     },
     {"M:mana below 25 percent, 10 of 80", "M:movement below 50 percent, 44 of 90"}},
    {"a cue is spoken in its place",
     [](kest_speech_policy& p) {
         // The cue closes the run before it, so the two are separate messages, both at text
         // priority.
         p.game_line("A wolf arrives.");
         p.cue("wolf!");
         quiet(p);
     },
     {"T:A wolf arrives.", "T:wolf!"}},
};

TEST(speech_policy, speaks_what_arrives_as_the_player_needs_it) {
    for (const policy_case& c : cases) {
        // Every case gets a fresh recorder and policy, so settings, focus and held text cannot
        // leak into the next one.
        recorder out;
        kest_speech_policy policy(out);
        c.feed(policy);
        EXPECT_EQ(out.said, c.expected) << c.name;
    }
}

TEST(speech_policy, a_long_message_keeps_its_end_within_the_bound) {
    recorder out;
    kest_speech_policy policy(out);
    std::string line;
    // The line comes to 7890 bytes. Being a single line, it is not a flood, so it is the length
    // bound that has to shorten it.
    for (int i = 0; i < 1000; ++i) line += "word" + std::to_string(i) + " ";
    policy.game_line(line);
    quiet(policy);
    ASSERT_EQ(out.said.size(), 1u);
    const std::string& said = out.said[0];
    // The 2 allows for the recorder's "T:" prefix, which is not part of the message.
    EXPECT_LE(said.size(), 2 + kest_speech_policy::max_message_bytes);
    EXPECT_EQ(said.substr(said.size() - 8), " word999");
    EXPECT_EQ(said.substr(0, 6), "T:word") << "cut between words";
}

}  // namespace
