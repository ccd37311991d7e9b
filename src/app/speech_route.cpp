/*
 * Passes game events to the speech policy, which decides what is spoken, and to the readout, which
 * keeps the answers for the reading keys. Completed lines go to the policy first and reach the
 * readout through its line listener. Channel messages and vitals go to both, and a reading key
 * fetches its answer from the readout and speaks it through the policy.
 */
#include "app/speech_route.h"

#include "display/ansi_parser.h"

namespace {

// Speaks nothing: the route without a speech service.
class silent_output : public kest_speech_output {
public:
    void say(kest_speech_priority, std::string_view) override {}
    void cancel() override {}
};

// Keeps just the characters the parser delivers as text; colour codes, resets and line ends are
// ignored, which is how the message loses its codes.
class plain_text_collector : public kest_ansi_parser_client {
public:
    std::string text;

private:
    // The length is passed on because the run is given as pointer and length, not as a terminated
    // string.
    void parser_text(const char* run, int32_t length) override { text.append(run, length); }
    void parser_line_end() override {}
    void parser_m_code(int32_t) override {}
    void parser_reset() override {}
};

}  // namespace

std::string kest_plain_tilde_text(std::string_view tilde_text) {
    plain_text_collector collector;
    kest_ansi_parser parser(collector);
    parser.feed_tilde(tilde_text.data(), static_cast<int32_t>(tilde_text.size()));
    // Line feeds and carriage returns left at the end are cut, while those within the text stay.
    std::string& text = collector.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

kest_speech_route::kest_speech_route(std::unique_ptr<kest_speech_output> output,
                                     std::function<std::string_view()> open_line)
    : output_(output ? std::move(output) : std::make_unique<silent_output>()),
      policy_(*output_),
      open_line_(std::move(open_line)) {
    // The listener holds this route's address, so the route must not move in memory once built.
    policy_.set_line_listener([this](std::string_view line) { readout_.add_line(line); });
}

void kest_speech_route::line_completed(std::string_view plain_line) {
    policy_.game_line(plain_line);
}

// The open line is read at both ends of the client's text, so the policy sees it before and after.
// The function given to the constructor must be callable, since calling an empty std::function
// throws.
void kest_speech_route::begin_client_text() { policy_.begin_client_text(open_line_()); }
void kest_speech_route::end_client_text() { policy_.end_client_text(open_line_()); }

void kest_speech_route::channel_message(std::string_view channel, std::string_view tilde_text) {
    // The codes are removed once, so the channel key reads back the same text that the policy
    // receives.
    std::string plain = kest_plain_tilde_text(tilde_text);
    readout_.set_channel_message(channel, plain);
    policy_.channel_message(channel, plain);
}

void kest_speech_route::vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move,
                               int32_t move_max) {
    readout_.set_vitals(hp, hp_max, mana, mana_max, move, move_max);
    policy_.vitals(hp, hp_max, mana, mana_max, move, move_max);
}

// True means the key was a reading key and has been answered, so a caller can tell it from
// ordinary input. A new action needs its own case here: without one it would return true and say
// nothing.
bool kest_speech_route::reading_key(const kest_key_event& event) {
    kest_reading_key key = reading_key_action(event);
    using action = kest_reading_action;
    switch (key.action) {
    case action::none: return false;
    case action::step_back: policy_.answer(readout_.step_back()); break;
    case action::nth_last_line: policy_.answer(readout_.nth_last_line(key.line)); break;
    case action::vitals: policy_.answer(readout_.vitals_text()); break;
    case action::enemy: policy_.answer(readout_.enemy_text()); break;
    case action::sky: policy_.answer(readout_.sky_text()); break;
    case action::exits: policy_.answer(readout_.exits_text()); break;
    case action::channel: policy_.answer(readout_.channel_text()); break;
    case action::group: policy_.answer(readout_.group_text()); break;
    }
    return true;
}

// The policy gets the unfinished line on each tick as well, since such text never arrives through
// line_completed until its line ends.
void kest_speech_route::tick() { policy_.tick(open_line_()); }
