// The speech route without a window: the reading keys' answers from what the
// server sent (a recorder in place of the speech service), the lines they
// read back, and the channel text without its colour codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reading_keys.h"
#include "app/speech_route.h"

namespace {

// Drives a kest_speech_route through a recording output, so a test reads each answer as the last
// text spoken. The fixture holds the recorded texts and the open row's text, which the route reads
// through a callback. Tests first feed panel state or completed lines and then press a key, since
// an answer depends on what was fed before and, for L, on the presses before it. The last test
// checks the mapping from key to action alone, without a route.
class recorder : public kest_speech_output {
public:
    std::vector<std::string>* said;
    explicit recorder(std::vector<std::string>* out) : said(out) {}
    void say(kest_speech_priority, std::string_view text) override { said->emplace_back(text); }
    void cancel() override {}
};

kest_key_event alt(int32_t key) {
    kest_key_event event;
    event.key = key;
    event.alt = true;
    return event;
}

struct route_fixture : ::testing::Test {
    // Declared before the route, as is the open text: members are destroyed in reverse order, so
    // the route goes before what it points to.
    std::vector<std::string> said;
    std::string open;
    kest_speech_route route{std::make_unique<recorder>(&said), [this] { return std::string_view(open); }};

    std::string answer(int32_t key) {
        // Without this, a key that says nothing would return the previous key's answer.
        said.clear();
        EXPECT_TRUE(route.reading_key(alt(key))) << static_cast<char>(key);
        return said.empty() ? "(nothing)" : said.back();
    }
};

TEST_F(route_fixture, each_reading_key_says_what_the_panels_show) {
    struct {
        int32_t key;
        const char* before;
    } empty_answers[] = {
        {'V', "No vitals yet."}, {'E', "No enemy."}, {'S', "No time and sky yet."}, {'X', "No exits."},
        {'C', "No channel messages."}, {'G', "No group."}, {'L', "No lines yet."},
    };
    // Has to run before anything is fed.
    for (const auto& e : empty_answers) EXPECT_EQ(answer(e.key), e.before);

    route.vitals(150, 300, 40, 80, 90, 90);
    route.enemy("a training dummy", 50);
    route.sky("12:00 pm", true, true, false, 720);
    route.exits(0x1 | 0x4 | 0x100);
    // The answer drops the colour codes ~Y and ~O, and the doubled ~~ becomes one plain ~.
    route.channel_message("chat", "~YBob~O: hello ~~ there");
    kest_group_members group;
    // Each row holds current and maximum health, mana and movement, then the name; the dots around
    // Tam are not spoken.
    group.update_members("20 40 10 10 30 30 Rex\n5 10 0 0 8 8 .Tam.\n");
    route.group(group.members());

    struct {
        int32_t key;
        const char* said;
    } answers[] = {
        {'V', "health 150 of 300, mana 40 of 80, movement 90 of 90"},
        {'E', "enemy a training dummy, 50 percent"},
        {'S', "12:00 pm. The sky is clear."},
        {'X', "exits north, east and up"},
        {'C', "chat: Bob: hello ~ there"},
        {'G', "Rex, health 20 of 40, mana 10 of 10, movement 30 of 30. "
              "Tam, health 5 of 10, mana 0 of 0, movement 8 of 8"},
    };
    for (const auto& a : answers) EXPECT_EQ(answer(a.key), a.said) << static_cast<char>(a.key);

    route.clear_enemy();
    route.exits(0);
    EXPECT_EQ(answer('E'), "No enemy.");
    EXPECT_EQ(answer('X'), "No exits.");
}

TEST_F(route_fixture, lines_are_read_back_one_by_one_and_by_number) {
    // The empty line is not kept: three presses of L go from third to first without stopping at
    // it.
    for (const char* line : {"first", "", "second", "third"}) route.line_completed(line);
    EXPECT_EQ(answer('L'), "third");
    EXPECT_EQ(answer('L'), "second");
    EXPECT_EQ(answer('L'), "first");
    EXPECT_EQ(answer('L'), "No earlier lines. first");
    // Digits count back from the newest line, so 2 is second here, and the next L steps on from
    // there.
    EXPECT_EQ(answer('2'), "second");
    EXPECT_EQ(answer('L'), "first") << "stepping goes on from the line read by number";
    route.line_completed("fourth");
    EXPECT_EQ(answer('L'), "fourth") << "a new line starts again from the end";
    EXPECT_EQ(answer('1'), "fourth");
    EXPECT_EQ(answer('9'), "No line 9 back.");
}

TEST_F(route_fixture, what_the_client_wrote_is_not_read_back_as_game_text_but_its_notices_are) {
    // The local echo and the separator row, then the server's text on the separator's row.
    route.begin_client_text();
    route.line_completed("");
    route.line_completed(">look<");
    // Set before end_client_text: the next completed line begins with these ten dashes, and only
    // the text after them is read back.
    open = "----------";
    route.end_client_text();
    route.line_completed("----------The Training Yard");
    EXPECT_EQ(answer('L'), "The Training Yard");
    EXPECT_EQ(answer('L'), "No earlier lines. The Training Yard");
    open = "";
    route.notice("\n\nConnection to server closed.\n");
    route.tick();
    EXPECT_EQ(answer('1'), "Connection to server closed.");
}

TEST(reading_keys, only_alt_with_the_reading_letters_and_digits) {
    using action = kest_reading_action;
    struct {
        kest_key_event event;
        action expected;
    } cases[] = {
        {alt('L'), action::step_back}, {alt('5'), action::nth_last_line}, {alt('V'), action::vitals},
        {alt('E'), action::enemy},     {alt('S'), action::sky},           {alt('X'), action::exits},
        {alt('C'), action::channel},   {alt('G'), action::group},         {alt('F'), action::none},
        {alt('0'), action::none},      {{'V', true, true, false}, action::none},
        {{'V', false, true, true}, action::none}, {{'V', false, false, false}, action::none},
    };
    // Alt with 0 gives none because counting starts at 1; V without modifiers, or with two, gives
    // none as well.
    for (const auto& c : cases) EXPECT_EQ(reading_key_action(c.event).action, c.expected) << c.event.key;
    EXPECT_EQ(reading_key_action(alt('7')).line, 7);
}

}  // namespace
