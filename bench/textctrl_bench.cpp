// Scrollback text control: how fast text goes in, how much memory a stored
// line costs, and how long re-wrapping takes after the window width changes.
// The control is driven through its model with a fixed 6 x 10 pixel font.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/textctrl_model.h"

namespace {

std::unique_ptr<kest_glyph_table> make_font() {
    auto font = std::make_unique<kest_glyph_table>();
    for (int c = 32; c <= 126; c++) font->set_glyph(static_cast<uint8_t>(c), std::make_unique<kest_bitmap>(6, 10));
    return font;
}

class bench_textctrl : public kest_textctrl_model {
public:
    explicit bench_textctrl(int width) : font_(make_font()) {
        set_font(font_.get());
        set_geometry(width, 600, 0);
    }

private:
    std::unique_ptr<kest_glyph_table> font_;
};

// Game-like text: lines of 1..30 words (some tabs), each run in its own colour.
struct colored_run {
    kest_rgb color;
    std::string text;
};

std::vector<colored_run> make_text(size_t lines, size_t* bytes) {
    std::mt19937 rng(42);
    std::vector<colored_run> runs;
    *bytes = 0;
    for (size_t i = 0; i < lines; i++) {
        int words = 1 + static_cast<int>(rng() % 30);
        colored_run run{{static_cast<int32_t>(rng() % 256), static_cast<int32_t>(rng() % 256), 200}, {}};
        for (int w = 0; w < words; w++) {
            int letters = 1 + static_cast<int>(rng() % 10);
            for (int l = 0; l < letters; l++) run.text += static_cast<char>('a' + rng() % 26);
            run.text += rng() % 12 == 0 ? '\t' : ' ';
            if (rng() % 8 == 0) {  // a colour change inside the line
                *bytes += run.text.size();
                runs.push_back(std::move(run));
                run = {{static_cast<int32_t>(rng() % 256), 100, static_cast<int32_t>(rng() % 256)}, {}};
            }
        }
        run.text += '\n';
        *bytes += run.text.size();
        runs.push_back(std::move(run));
    }
    return runs;
}

void add_runs(bench_textctrl& t, const std::vector<colored_run>& runs) {
    for (const colored_run& r : runs) {
        t.set_colors(r.color, kest_rgb(0, 0, 0));
        t.add_text(r.text.c_str());
    }
}

void add_text_throughput(benchmark::State& state) {
    size_t bytes = 0;
    std::vector<colored_run> runs = make_text(20000, &bytes);
    for (auto _ : state) {
        bench_textctrl t(600);
        add_runs(t, runs);
        benchmark::DoNotOptimize(t.last_line());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(add_text_throughput)->Unit(benchmark::kMillisecond);

void memory_per_stored_line(benchmark::State& state) {
    // Every line is kept here: the line limit would otherwise drop half of them.
    kest_textctrl_set_line_limit(10000000);
    size_t bytes = 0;
    std::vector<colored_run> runs = make_text(1000000, &bytes);
    for (auto _ : state) {
        bench_textctrl t(600);
        add_runs(t, runs);
        state.counters["bytes_per_line"] = static_cast<double>(t.memory_bytes()) / 1e6;
        state.counters["text_bytes_per_line"] = static_cast<double>(bytes) / 1e6;
        state.counters["display_lines"] = t.last_line();
    }
    kest_textctrl_set_line_limit(kest_default_scrollback_lines);
}
BENCHMARK(memory_per_stored_line)->Unit(benchmark::kMillisecond)->Iterations(1);

void reflow_after_width_change(benchmark::State& state) {
    size_t bytes = 0;
    std::vector<colored_run> runs = make_text(100000, &bytes);
    bench_textctrl t(600);
    add_runs(t, runs);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        t.set_geometry(narrow ? 480 : 600, 600, 0);
        benchmark::DoNotOptimize(t.last_line());
    }
    state.counters["display_lines"] = t.last_line();
}
BENCHMARK(reflow_after_width_change)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
