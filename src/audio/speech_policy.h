// What the client speaks, and when: a plain class with no window, driven once
// per main-loop tick. Game text, the client's notices, channel messages and
// vitals warnings are held while text keeps arriving and spoken together at
// the first tick that brings nothing new (or after max_held_ticks), so lines
// that arrive together become one message. A flood is cut to its last lines
// and replaces whatever is still queued, a long message is cut to its last
// max_message_bytes, so speech never falls minutes behind the game.
//
// Game text reaches the policy as the display completes lines, plus the open
// (unfinished) line when the text pauses: a prompt such as "Password: " is
// spoken once it stops growing, and only the rest of its line later. Text the
// client writes into the display itself is bracketed by
// begin_client_text / end_client_text and is not game text: notices are
// spoken from notice() at the higher priority, the local echo and copies of
// channel messages not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/speech_output.h"

struct kest_speech_settings {
    bool game_text = true;        // speak new game text (and the client's notices)
    bool channels = true;         // speak channel messages of channels not in quiet_channels
    bool while_unfocused = true;  // speak while another window has the focus
    std::set<std::string> quiet_channels;
};

class kest_speech_policy {
public:
    // More lines than flood_lines in one message are a flood: only the last
    // flood_kept_lines are spoken, after a count of those left out.
    static constexpr size_t flood_lines = 8;
    static constexpr size_t flood_kept_lines = 4;
    // Bytes of one message; the text before is left out (cut between words).
    static constexpr size_t max_message_bytes = 800;
    // Lines of game text (or channel messages) held in a row; older ones are
    // only counted, so a flood holds no more than this however much arrives.
    static constexpr size_t max_held_lines = 64;
    // Ticks text may keep arriving before what is held is spoken anyway.
    static constexpr int32_t max_held_ticks = 25;

    explicit kest_speech_policy(kest_speech_output& output) : output_(output) {}

    void set_settings(kest_speech_settings settings) { settings_ = std::move(settings); }
    const kest_speech_settings& settings() const { return settings_; }
    void set_focused(bool focused) { focused_ = focused; }
    // Told of each line of game text (without what the client wrote before it
    // on its line) and each notice line, whatever is spoken: what the player
    // can read back.
    void set_line_listener(std::function<void(std::string_view)> listener) { line_listener_ = std::move(listener); }

    // The display completed a line (plain text, no line end).
    void game_line(std::string_view line);
    // The client writes into the display; open_line is the display's open line
    // before (begin) and after (end) the writing. Brackets may nest.
    void begin_client_text(std::string_view open_line);
    void end_client_text(std::string_view open_line);
    // Text of the client's own notices, which may come in pieces: a line is
    // complete at its line end, or when other text or the tick comes.
    void notice(std::string_view text);
    void channel_message(std::string_view channel, std::string_view text);
    // Values as the server sends them; warns when one falls below half or a
    // quarter of its maximum, once until it rises above that mark again.
    void vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move, int32_t move_max);
    // A player's cue: spoken with the held text, whatever the settings.
    void cue(std::string_view text);
    // An answer the player asked for (a reading key): interrupts and is spoken now.
    void answer(std::string_view text);
    // Control alone: stops speech and drops what is held.
    void cancel();

    // Once per main-loop tick, with the display's open line.
    void tick(std::string_view open_line);

private:
    // Game lines, notices and channel messages merge with their neighbours of
    // the same kind; each warning and cue is a message of its own. Game text
    // and channel messages can flood.
    enum class kind { game, notice, channel, warning, cue };
    static bool can_flood(kind what) { return what == kind::game || what == kind::channel; }
    struct held_item {
        kind what;
        std::string text;
        size_t skipped_before = 0;  // game lines dropped just before this one
    };
    void hold(kind what, std::string text);
    void close_notice_line();
    void take_open_line(std::string_view open_line);
    void speak_held();
    void say(kest_speech_priority priority, std::string text);
    bool muted() const { return !focused_ && !settings_.while_unfocused; }

    kest_speech_output& output_;
    kest_speech_settings settings_;
    bool focused_ = true;

    std::vector<held_item> held_;
    size_t run_start_ = 0;  // index in held_ of the trailing run of one kind
    std::string notice_line_;  // a notice's line so far
    bool arrived_ = false;      // something came since the last tick
    bool skip_open_ = false;    // cancelled: the open line as it stands is not spoken
    int32_t held_ticks_ = 0;    // ticks since the oldest held item came
    size_t open_taken_ = 0;     // bytes of the open line already spoken or not game text
    size_t last_open_size_ = 0;
    size_t client_prefix_ = 0;  // bytes of the open line the client wrote
    std::function<void(std::string_view)> line_listener_;
    int32_t client_depth_ = 0;
    // Per vital (health, mana, movement): 0 at or above half, 1 below half, 2 below a quarter.
    int32_t vital_level_[3] = {0, 0, 0};
};
