// The cost of the player's rules on the text path, without sockets: the same
// reproducible flood as flood.sh (make_flood.py, seed 24), cut into packets
// of at most 4,096 bytes at line ends, through the ANSI display model into a
// scrollback text control model (colours, wrapping, the line store), once
// with no rules and once with 50 enabled rules of mixed kinds (highlights
// plain, whole-word and regular, gags, cues). Prints MB/s of each by the
// thread's processor time, the ratio, and heap allocations per line. Also,
// as the floor of what rules cost, one enabled rule that matches nothing: the
// cost of holding each line and judging it, with no rule searched.
//
//   rules_bench [MEGABYTES] [RUNS]   (defaults: 10, 5)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "display/ansi_display_model.h"
#include "display/rule_engine.h"
#include "display/textctrl_model.h"
#include "bench_textctrl.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

std::string make_flood(int megabytes) {
    std::string command = std::string("python3 ") + ORMHOLD_SOURCE_DIR + "/bench/make_flood.py --seed 24 --bytes " +
                          std::to_string(static_cast<long long>(megabytes) * 1048576);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Packets of at most 4,096 bytes, cut after a line feed where there is one.
std::vector<std::pair<size_t, size_t>> packets(const std::string& flood) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t at = 0; at < flood.size();) {
        size_t end = std::min(flood.size(), at + 4096);
        if (end < flood.size()) {
            size_t feed = flood.rfind('\n', end - 1);
            if (feed != std::string::npos && feed >= at) end = feed + 1;
        }
        out.emplace_back(at, end - at);
        at = end;
    }
    return out;
}

class bench_view : public kest_ansi_text_view {
public:
    explicit bench_view(kest_textctrl_model& control) : control_(control) {}
    void view_set_colors(uint32_t fg, uint32_t bg) override { control_.set_colors(rgb(fg), rgb(bg)); }
    void view_add_text(const char* text, int32_t length) override { control_.add_text(text, static_cast<size_t>(length)); }
    void view_set_decoration(int32_t background, bool bold) override { control_.set_decoration(background, bold); }
    void view_clear_text() override { control_.clear_text(); }
    void view_show_last_line() override {}
    int32_t view_visible_rows() override { return 50; }

private:
    static kest_rgb rgb(uint32_t c) {
        return kest_rgb(static_cast<int32_t>(c >> 16), static_cast<int32_t>(c >> 8 & 0xff), static_cast<int32_t>(c & 0xff));
    }
    kest_textctrl_model& control_;
};

class quiet_listener : public kest_line_rule_listener {
public:
    void play_cue_sound(const std::string&) override { ++cues; }
    void speak_cue(const std::string&) override { ++cues; }
    void line_gagged(std::string_view, bool) override { ++gagged; }
    long long cues = 0, gagged = 0;
};

std::vector<kest_player_rule> fifty_rules() {
    std::vector<kest_player_rule> rules;
    auto add = [&](kest_rule_kind kind, const char* pattern, kest_rule_match match) {
        kest_player_rule rule;
        rule.kind = kind;
        rule.name = pattern;
        rule.pattern = pattern;
        rule.match = match;
        rule.foreground = 0x20e0a0;
        rule.sound = "cue";
        rules.push_back(rule);
    };
    using k = kest_rule_kind;
    using m = kest_rule_match;
    // What a player sets up: friends' and foes' names, the lines that matter
    // in a fight, channels to hide, cues for rare events. Some match many of
    // the flood's lines (its channels and deaths), most match few or none.
    for (const char* p : {"Doran", "Pell", "Aldric", "Brena", "Corwin", "Dagny", "Eluned", "Fenwick", "Gareth",
                          "Hilde", "You are stunned", "You feel weak", "Your weapon breaks", "tells you", "whispers"})
        add(k::highlight, p, m::contains);
    for (const char* p : {"dragon", "lich", "troll", "ogre", "wraith", "vampire", "balrog", "hydra", "basilisk",
                          "wyvern"})
        add(k::highlight, p, m::whole_word);
    for (const char* p : {"You gain \\d+ experience", "^\\[(clan|guild)\\]", "(Ann|Bob|Cid) (says|tells)",
                          "\\bgold coins?\\b", "You (are|feel) (hungry|thirsty)", "critical (hit|strike)",
                          "level \\d+!", "^Auction: .*sword", "quest (complete|failed)", "You have \\d+ new mail"})
        add(k::highlight, p, m::regex);
    for (const char* p : {"Auction:", "[ooc]", "[newbie]", "advert", "lottery", "bank robbery", "^\\*\\*\\*"})
        add(k::gag, p, p[0] == '^' ? m::regex : m::starts_with);
    for (const char* p : {"is dead!", "tells you", "You are hungry", "level up", "You feel", "earthquake", "lightning",
                          "thirsty"})
        add(k::cue, p, m::contains);
    return rules;
}

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct result {
    double mb_per_s;
    double allocations_per_line;
};

result run(const std::string& flood, const std::vector<std::pair<size_t, size_t>>& cuts, const kest_rule_engine* rules,
           kest_line_rule_listener* listener) {
    bench_textctrl control;
    bench_view view(control);
    kest_ansi_display_model model(view);
    model.set_line_rules(rules, listener);
    // The first pass warms the engine (RE2 builds its automata lazily) and the containers.
    for (size_t i = 0; i < std::min<size_t>(cuts.size(), 64); ++i)
        model.xdisplay_ansi_text(flood.data() + cuts[i].first, static_cast<int32_t>(cuts[i].second));
    long long lines = std::count(flood.begin(), flood.end(), '\n');
    long long before = allocations.load();
    double start = thread_seconds();
    for (const auto& [at, length] : cuts) model.xdisplay_ansi_text(flood.data() + at, static_cast<int32_t>(length));
    double seconds = thread_seconds() - start;
    long long made = allocations.load() - before;
    return {static_cast<double>(flood.size()) / 1e6 / seconds, static_cast<double>(made) / static_cast<double>(lines)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int megabytes = argc > 1 ? atoi(argv[1]) : 10;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    std::string flood = make_flood(megabytes);
    if (flood.empty()) {
        fprintf(stderr, "rules_bench: no flood (python3 bench/make_flood.py)\n");
        return 1;
    }
    auto cuts = packets(flood);
    kest_rule_engine engine;
    std::vector<kest_player_rule> rules = fifty_rules();
    engine.set_rules(rules);
    for (const std::string& problem : engine.problems()) fprintf(stderr, "rule left out: %s\n", problem.c_str());
    quiet_listener listener;
    kest_rule_engine one_engine;
    kest_player_rule nothing;
    nothing.kind = kest_rule_kind::highlight;
    nothing.pattern = "zqxj";
    one_engine.set_rules({nothing});

    std::vector<double> plain, ruled, ratios, plain_allocs, ruled_allocs, one_ratios;
    for (int i = 0; i < runs; ++i) {
        result without = run(flood, cuts, nullptr, nullptr);
        result with = run(flood, cuts, &engine, &listener);
        plain.push_back(without.mb_per_s);
        ruled.push_back(with.mb_per_s);
        ratios.push_back(with.mb_per_s / without.mb_per_s);
        plain_allocs.push_back(without.allocations_per_line);
        ruled_allocs.push_back(with.allocations_per_line);
        one_ratios.push_back(run(flood, cuts, &one_engine, &listener).mb_per_s / without.mb_per_s);
        printf("run %d: no rules %.1f MB/s, 50 rules %.1f MB/s (%.0f %%)\n", i + 1, without.mb_per_s, with.mb_per_s,
               100 * with.mb_per_s / without.mb_per_s);
    }
    printf("median: no rules %.1f MB/s, 50 rules %.1f MB/s; ratio %.0f %% (goal: at least 80 %%)\n", median(plain),
           median(ruled), 100 * median(ratios));
    printf("one rule that matches nothing: ratio %.0f %%\n", 100 * median(one_ratios));
    printf("heap allocations per line: %.4f without rules, %.4f with 50 rules\n", median(plain_allocs),
           median(ruled_allocs));
    printf("cues %lld, gagged lines %lld\n", listener.cues, listener.gagged);
    return 0;
}
