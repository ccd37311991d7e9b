/*
 * Gathers the runs of one line with the colours they came in, has the rules judge the line, and
 * hands it to the sink in pieces of one look. add() collects, end_line() judges and closes the
 * line, and release_partial() shows an unfinished line but keeps its text for the later verdict.
 * shown_ links them: it marks how much the sink already has. An engine must be attached before
 * held text is judged.
 */
#include "display/line_hold.h"

#include <algorithm>

kest_line_hold::kest_line_hold() {
    line_.reserve(1024);
    segments_.reserve(32);
}

void kest_line_hold::attach(const kest_rule_engine* rules, kest_line_rule_listener* listener) {
    rules_ = rules;
    listener_ = listener;
}

void kest_line_hold::reset() {
    line_.clear();
    segments_.clear();
    shown_ = 0;
}

void kest_line_hold::add(const char* text, int32_t length, const kest_held_color& color, kest_line_hold_sink& sink) {
    if (length <= 0) return;
    // With 16380 bytes held, a run of 10 would pass the limit of 16384: the held part is shown and
    // forgotten, and the line starts again with this run.
    if (line_.size() + static_cast<size_t>(length) > max_line_bytes) {
        release_partial(sink);
        reset();
    }
    const kest_held_color& last = segments_.empty() ? color : segments_.back().color;
    if (segments_.empty() || last.color != color.color || last.flags != color.flags || last.code != color.code ||
        last.palette != color.palette)
        segments_.push_back({line_.size(), color});
    line_.append(text, static_cast<size_t>(length));
}

bool kest_line_hold::end_line(kest_line_hold_sink& sink) {
    std::string_view line(line_);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    rules_->judge_line(line, verdict_, listener_);
    // A line that was partly shown can no longer be gagged, so its rest is shown too.
    bool gagged = verdict_.gagged && shown_ == 0;
    if (gagged) {
        if (listener_) listener_->line_gagged(line, verdict_.log_gagged);
    } else {
        show_rest(sink);
    }
    // Comes last because line is a view into line_, which the listener and the sink read until
    // here.
    reset();
    return gagged;
}

void kest_line_hold::release_partial(kest_line_hold_sink& sink) {
    if (!holding()) return;
    // No listener is passed, so cues wait for end_line() and do not sound twice for one line. A
    // gag in this verdict has no effect here.
    rules_->judge_line(line_, verdict_);
    show_rest(sink);
    shown_ = line_.size();
}

void kest_line_hold::show_rest(kest_line_hold_sink& sink) {
    bool coloured = verdict_.highlighted();
    for (size_t s = 0; s < segments_.size(); ++s) {
        // shown_ may lie inside a segment. With segments at 0 and 5, 12 bytes held and 7 shown,
        // the first is skipped and the second gives 7 to 12.
        size_t begin = std::max(segments_[s].begin, shown_);
        size_t end = s + 1 < segments_.size() ? segments_[s + 1].begin : line_.size();
        if (begin >= end) continue;
        const kest_held_color& original = segments_[s].color;
        if (!coloured) {
            sink.show_held_text(line_.data() + begin, static_cast<int32_t>(end - begin), original);
            continue;
        }
        // Pieces of one look: a highlight keeps the run's attributes and changes only its colours,
        // so one in the run's own colour makes no piece of its own.
        auto look_at = [&](size_t at) {
            kest_highlight_look look = verdict_.look_at(static_cast<uint32_t>(at));
            kest_held_color color = original;
            if (look.foreground != kest_player_rule::no_color) color.color = static_cast<uint32_t>(look.foreground);
            color.background = look.background;
            color.bold = look.bold;
            return color;
        };
        auto same = [](const kest_held_color& a, const kest_held_color& b) {
            return a.color == b.color && a.background == b.background && a.bold == b.bold;
        };
        while (begin < end) {
            kest_held_color color = look_at(begin);
            // The next edge lies past begin, so the loop moves on; past the last edge it is
            // UINT32_MAX, which the minimum turns into the segment's end.
            size_t stop = std::min<size_t>(end, verdict_.next_edge(static_cast<uint32_t>(begin)));
            while (stop < end && same(look_at(stop), color))
                stop = std::min<size_t>(end, verdict_.next_edge(static_cast<uint32_t>(stop)));
            sink.show_held_text(line_.data() + begin, static_cast<int32_t>(stop - begin), color);
            begin = stop;
        }
    }
}
