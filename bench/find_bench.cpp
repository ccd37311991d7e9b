// Find in the scrollback: how long searching 500,000 stored lines (the
// default scrollback) takes for a word, with and without case and as a
// regular expression, and what one slice (the work of one tick) costs.
// The lines are game-like text (5 to 15 words from a small vocabulary, about
// 60 bytes), stored by a scrollback text control model wrapping at 1,000 pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "display/scrollback_search.h"
#include "display/textctrl_model.h"

namespace {

constexpr int line_count = 500000;

class bench_textctrl : public kest_textctrl_model {
public:
    bench_textctrl() : font_(std::make_unique<kest_glyph_table>()) {
        for (int c = 32; c <= 126; c++) font_->set_glyph(static_cast<uint8_t>(c), std::make_unique<kest_bitmap>(6, 10));
        set_font(font_.get());
        set_geometry(1000, 600, 0);
    }

private:
    std::unique_ptr<kest_glyph_table> font_;
};

// The scrollback, filled once: "goblin" in about one line of 500.
const bench_textctrl& scrollback() {
    static const bench_textctrl* control = [] {
        auto* t = new bench_textctrl();
        const char* words[] = {"the",   "orc",    "hits", "you",   "misses", "a",     "sword", "north",
                               "south", "gold",   "says", "Tom",   "shop",   "room",  "dark",  "with",
                               "lamp",  "bread",  "tell", "guild", "Orcs",   "slash", "HP:",   "mana"};
        std::mt19937 rng(5);
        std::string line;
        for (int i = 0; i < line_count; i++) {
            line.clear();
            int n = 5 + static_cast<int>(rng() % 11);
            for (int w = 0; w < n; w++) {
                line += rng() % 500 == 0 ? "Goblin" : words[rng() % (sizeof words / sizeof words[0])];
                line += w + 1 < n ? ' ' : '\n';
            }
            t->add_text(line.data(), line.size());
        }
        return t;
    }();
    return *control;
}

void search_whole(benchmark::State& state, const char* pattern, kest_find_options options) {
    const bench_textctrl& t = scrollback();
    size_t found = 0;
    for (auto _ : state) {
        kest_scrollback_search search;
        search.start(std::make_unique<kest_find_matcher>(pattern, options), t.text_store().end());
        search.run(t.text_store(), SIZE_MAX);
        found = search.matches().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
    state.counters["MB"] = static_cast<double>(t.text_store().end() - t.text_store().begin()) / 1e6;
}

void BM_find_word_ignoring_case(benchmark::State& state) { search_whole(state, "goblin", {}); }
void BM_find_word_with_case(benchmark::State& state) { search_whole(state, "Goblin", {true, false}); }
void BM_find_regex(benchmark::State& state) { search_whole(state, "gob+lin", {false, true}); }
void BM_find_regex_no_literal(benchmark::State& state) { search_whole(state, "[0-9]{3}", {false, true}); }

// One slice of the default size: what a tick spends while a search runs.
void BM_find_one_slice(benchmark::State& state) {
    const bench_textctrl& t = scrollback();
    for (auto _ : state) {
        kest_scrollback_search search;
        search.start(std::make_unique<kest_find_matcher>("goblin", kest_find_options{}), t.text_store().end());
        search.run(t.text_store());
        benchmark::DoNotOptimize(search.matches().size());
    }
}

}  // namespace

BENCHMARK(BM_find_word_ignoring_case)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_word_with_case)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_regex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_regex_no_literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_one_slice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
