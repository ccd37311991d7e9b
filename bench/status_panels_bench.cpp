// Status panels: how long one repaint of the vital bars and of the status bar
// takes while the values change, as when a server sends vitals every tick
// (the goal is well under a millisecond each). Painted through the panels'
// models into a bitmap of the main window's usual panel size with a fixed
// 6 x 10 pixel font. One iteration is 1,000 repaints, so its time in
// milliseconds is the time of one repaint in microseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "panels/status_bar_model.h"
#include "panels/vital_bars.h"

namespace {

const kest_glyph_table& bench_font() {
    static kest_glyph_table font = [] {
        kest_glyph_table table;
        for (int c = 32; c <= 126; c++) {
            auto glyph = std::make_unique<kest_bitmap>(6, 10);
            glyph->Clear(kest_rgb(255, 255, 255));
            table.set_glyph(static_cast<uint8_t>(c), std::move(glyph));
        }
        return table;
    }();
    return font;
}

// 1,000 repaints per iteration, each with new vitals, enemy and experience.
void vital_bars_repaint(benchmark::State& state) {
    kest_vital_bars bars;
    bars.set_display_flags(true, true, true);
    kest_bitmap bitmap(960, 42);
    bars.layout(bitmap.width(), bitmap.height(), bench_font());
    int32_t step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i, ++step) {
            bars.set_vitals(step % 1200, 1200, (step * 7) % 900, 900, (step * 3) % 600, 600);
            bars.set_enemy("a training dummy", step % 101);
            bars.set_exp_values({static_cast<uint32_t>(step % 1000), static_cast<uint32_t>(step % 400)});
            bars.render(bitmap, bench_font(), 0, 0);
        }
        benchmark::DoNotOptimize(bitmap.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(vital_bars_repaint)->Unit(benchmark::kMillisecond);

void status_bar_repaint(benchmark::State& state) {
    kest_status_bar_model model;
    kest_bitmap bitmap(960, 21);
    model.layout(bitmap.width(), bitmap.height(), bench_font());
    kest_bitmap icon(17, 17), lock(21, 21);
    icon.Clear(kest_rgb(200, 40, 40));
    lock.Clear(kest_rgb(160, 160, 160));
    kest_status_bar_images images;
    images.lock = &lock;
    for (auto& i : images.icons) i = &icon;
    int32_t step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i, ++step) {
            model.set_ping(20 + step % 500);
            model.set_time_text(std::to_string(1 + step % 12) + ":" + std::to_string(10 + step % 50) + " pm");
            const int32_t flags[5] = {step & 1, step & 2, step & 4, step & 8, step & 16};
            model.set_icons(flags);
            model.render(bitmap, bench_font(), images, (step & 32) != 0);
        }
        benchmark::DoNotOptimize(bitmap.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(status_bar_repaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
