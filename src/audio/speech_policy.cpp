/*
 * Turns text that arrives in pieces into spoken messages. The inputs append to one ordered list,
 * held_, through hold(); tick() decides when to speak, and speak_held() empties the list, merging
 * neighbours of one kind and shortening floods. A notice first gathers in notice_line_, and game
 * lines, channel messages, warnings and cues close it before adding their own text, which keeps
 * the order of arrival. Byte counts into the display's open line stop a part already taken from
 * being spoken again when the line completes. answer() bypasses the list and speaks at once.
 */
#include "audio/speech_policy.h"

#include <algorithm>
#include <cstdio>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blank text gives an empty string, which hold() and say() both drop.
std::string trimmed(std::string_view text) {
    size_t first = 0, end = text.size();
    while (first < end && is_blank(text[first])) ++first;
    while (end > first && is_blank(text[end - 1])) --end;
    return std::string(text.substr(first, end - first));
}

std::string joined(const std::vector<std::string>& lines, size_t first) {
    std::string out;
    for (size_t i = first; i < lines.size(); ++i) {
        if (!out.empty()) out += '\n';
        out += lines[i];
    }
    return out;
}

// The last max bytes of a text, starting after a space so no word (and no
// UTF-8 character) is cut.
std::string last_bytes(std::string text, size_t max) {
    if (text.size() <= max) return text;
    size_t from = text.size() - max;
    // The search may start inside a UTF-8 character, which does no harm, as a space or line end
    // never occurs within one. For 1000 bytes and a limit of 800 it starts at byte 200; with the
    // first space at 204 the result begins at 205 and has 795 bytes.
    size_t space = text.find_first_of(" \n", from);
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

// In the order of the rows in vitals() and of vital_level_; the three share one index.
const char* const vital_names[3] = {"health", "mana", "movement"};

}  // namespace

void kest_speech_policy::hold(kind what, std::string text) {
    if (text.empty()) return;
    if (held_.empty() || held_.back().what != what) run_start_ = held_.size();
    // A full run loses its oldest line, and the count moves to the line that is now first. The
    // 65th line in a row leaves 64 held with a count of 1, the 66th raises it to 2. A line of
    // another kind starts a new run with its own limit.
    if (can_flood(what) && held_.size() - run_start_ == max_held_lines) {
        size_t skipped = held_[run_start_].skipped_before + 1;
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(run_start_));
        held_[run_start_].skipped_before = skipped;
    }
    held_.push_back({what, std::move(text)});
}

void kest_speech_policy::close_notice_line() {
    if (notice_line_.empty()) return;
    std::string line = trimmed(notice_line_);
    // Called before hold(), which takes the string away by move.
    if (line_listener_ && !line.empty()) line_listener_(line);
    hold(kind::notice, std::move(line));
    notice_line_.clear();
}

void kest_speech_policy::game_line(std::string_view line) {
    arrived_ = true;
    close_notice_line();
    // Two offsets apply to one line: speech starts after what was already taken, the listener's
    // copy after what the client wrote. If "Password: " was spoken as a prompt and the line
    // completes as "Password: ok", 10 bytes are taken and "ok" is held, while the listener gets
    // the whole line. Both are limited to the line's length so that substr() stays in range.
    size_t taken = std::min(open_taken_, line.size());
    size_t game_start = std::min(client_prefix_, line.size());
    // Reset even for a line completed within a client bracket, because the next open line starts
    // again at byte 0.
    open_taken_ = 0;
    last_open_size_ = 0;
    client_prefix_ = 0;
    if (client_depth_ > 0) return;
    std::string game_part = trimmed(line.substr(game_start));
    if (line_listener_ && !game_part.empty()) line_listener_(game_part);
    if (settings_.game_text) hold(kind::game, trimmed(line.substr(taken)));
}

void kest_speech_policy::take_open_line(std::string_view open_line) {
    if (open_line.size() < open_taken_) open_taken_ = 0;  // the display was emptied
    std::string_view rest = open_line.substr(open_taken_);
    // Advanced even when game text is not spoken, so switching it on later does not read out what
    // was already there.
    open_taken_ = open_line.size();
    if (settings_.game_text) hold(kind::game, trimmed(rest));
}

void kest_speech_policy::begin_client_text(std::string_view open_line) {
    // At the outermost bracket, game text already on the open line is held now, before the
    // client's own writing joins it there.
    if (client_depth_++ == 0) take_open_line(open_line);
}

void kest_speech_policy::end_client_text(std::string_view open_line) {
    // An end without a begin is ignored, and an inner end only lowers the depth.
    if (client_depth_ == 0 || --client_depth_ > 0) return;
    open_taken_ = open_line.size();
    // Recorded so that the next tick does not mistake the client's own writing for arriving text.
    last_open_size_ = open_line.size();
    client_prefix_ = open_line.size();
}

void kest_speech_policy::notice(std::string_view text) {
    arrived_ = true;
    for (char c : text) {
        if (c == '\n') {
            close_notice_line();
        } else {
            notice_line_ += c;
        }
    }
}

void kest_speech_policy::channel_message(std::string_view channel, std::string_view text) {
    // A message that will not be spoken leaves before arrived_ is set, so it neither delays the
    // held text nor closes an unfinished notice.
    if (!settings_.channels || settings_.quiet_channels.count(std::string(channel))) return;
    std::string line = trimmed(text);
    if (line.empty()) return;
    arrived_ = true;
    close_notice_line();
    hold(kind::channel, std::string(channel) + ": " + line);
}

void kest_speech_policy::vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move,
                                int32_t move_max) {
    const int64_t values[3][2] = {{hp, hp_max}, {mana, mana_max}, {move, move_max}};
    for (int i = 0; i < 3; ++i) {
        int64_t value = values[i][0], maximum = values[i][1];
        if (maximum <= 0) continue;
        // Multiplying avoids rounding, and 64 bits keep the products from overflowing. With a
        // maximum of 100, 50 gives level 0, 49 gives 1 (98 < 100) and 24 gives 2 (96 < 100).
        int32_t level = value * 4 < maximum ? 2 : value * 2 < maximum ? 1 : 0;
        if (level > vital_level_[i]) {
            char text[160];
            snprintf(text, sizeof text, "%s below %d percent, %lld of %lld", vital_names[i], level == 2 ? 25 : 50,
                     static_cast<long long>(value), static_cast<long long>(maximum));
            arrived_ = true;
            close_notice_line();
            hold(kind::warning, text);
        }
        // Stored on recovery as well, which rearms the warning: going from level 2 to 1 says
        // nothing, but dropping to 2 again warns again.
        vital_level_[i] = level;
    }
}

void kest_speech_policy::cue(std::string_view text) {
    arrived_ = true;
    close_notice_line();
    hold(kind::cue, trimmed(text));
}

void kest_speech_policy::answer(std::string_view text) {
    // Only the output is cancelled; held text stays and is spoken at a later tick. The focus
    // setting is not consulted either.
    output_.cancel();
    say(kest_speech_priority::message, trimmed(text));
}

void kest_speech_policy::cancel() {
    output_.cancel();
    held_.clear();
    run_start_ = 0;
    notice_line_.clear();
    held_ticks_ = 0;
    // The open line is not known here, so the next tick() marks it as taken.
    skip_open_ = true;
}

void kest_speech_policy::tick(std::string_view open_line) {
    bool arriving = arrived_ || open_line.size() != last_open_size_;
    arrived_ = false;
    last_open_size_ = open_line.size();
    if (skip_open_) {
        open_taken_ = std::max(open_taken_, open_line.size());
        skip_open_ = false;
    }
    bool waiting = !held_.empty() || !notice_line_.empty() || (client_depth_ == 0 && open_line.size() > open_taken_);
    if (!waiting) return;
    // The counter moves only on ticks that bring something. A quiet tick speaks at once; under
    // steady arrival the first 24 such ticks wait and the 25th speaks.
    if (arriving && ++held_ticks_ < max_held_ticks) return;
    close_notice_line();
    if (client_depth_ == 0) take_open_line(open_line);
    held_ticks_ = 0;
    speak_held();
}

void kest_speech_policy::speak_held() {
    std::vector<held_item> items;
    // Emptied before the mute test, so text held while muted is discarded and does not pour out
    // when the focus returns.
    items.swap(held_);
    run_start_ = 0;
    if (muted()) return;
    // During a flood whatever the service still has queued is old news: the
    // flood's last lines replace it, so speech never falls minutes behind.
    size_t run = 0;
    bool flood = false;
    for (size_t i = 0; i < items.size(); ++i) {
        bool same = i > 0 && items[i].what == items[i - 1].what;
        run = (same ? run : 0) + 1 + items[i].skipped_before;
        flood = flood || (can_flood(items[i].what) && run > flood_lines);
    }
    // Has to come before the first say() below, or it would drop messages from this same pass.
    // Nine game lines in a row are enough, and lines dropped by hold() count too.
    if (flood) output_.cancel();
    for (size_t i = 0; i < items.size();) {
        kind what = items[i].what;
        if (what == kind::warning || what == kind::cue) {
            kest_speech_priority priority =
                what == kind::warning ? kest_speech_priority::message : kest_speech_priority::text;
            say(priority, last_bytes(items[i].text, max_message_bytes));
            ++i;
            continue;
        }
        size_t dropped = items[i].skipped_before;
        std::vector<std::string> lines;
        for (; i < items.size() && items[i].what == what; ++i) lines.push_back(std::move(items[i].text));
        std::string text;
        if (can_flood(what) && dropped + lines.size() > flood_lines) {
            // Cannot go below zero: either more than 8 lines are present, or some were dropped,
            // which happens only in a run that stays at 64. With 10 dropped and 64 present, first
            // is 60, and the text reports 70 skipped lines before the last 4.
            size_t first = lines.size() - flood_kept_lines;
            text = "(" + std::to_string(dropped + first) + " lines skipped)\n" + joined(lines, first);
        } else {
            text = joined(lines, 0);
        }
        say(what == kind::notice ? kest_speech_priority::message : kest_speech_priority::text,
            last_bytes(std::move(text), max_message_bytes));
    }
}

void kest_speech_policy::say(kest_speech_priority priority, std::string text) {
    // Trimming and shortening can leave nothing, and the output must not be given empty text.
    if (!text.empty()) output_.say(priority, text);
}
