// The automap's costs per received map and per animation step, at the
// largest cell size. Goals: a received map (decode and full repaint) well
// under one 20 ms tick; an animation step (tick and view refresh) well under 1 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "automap/automap_model.h"

namespace {

// Every room present with roads, markers, doors and walls: the most a map can paint.
std::string busy_map_text(char movement) {
    std::string text(1, movement);
    auto row = [&text](int count, const std::string& unit) {
        for (int i = 0; i < count; ++i) text += unit;
        text += '\n';
    };
    for (int y = 0; y < 12; ++y) row(11, y % 3 == 0 ? "D" : y % 3 == 1 ? "B" : "@");
    for (int y = 0; y < 11; ++y) row(12, y % 2 ? "C" : "@");
    for (int y = 0; y < 12; ++y) row(12, "B");
    for (int y = 0; y < 12; ++y) row(12, "C");
    for (int y = 0; y < 11; ++y) row(11, std::string("A") + static_cast<char>('F' + y % 2) + "ZC");
    return text;
}

kest_terrain_color_table& bench_colors() {
    static kest_terrain_color_table table = [] {
        kest_terrain_color_table t;
        t.set({0x606060, 0x3c8c3c, 0x8b6b3e}, {0, 0, 0}, {0, 0x2a6a2a, 0}, {0, 0, 0});
        return t;
    }();
    return table;
}

void BM_DecodeAndRepaintAtLargestCellSize(benchmark::State& state) {
    kest_automap_model model(kest_automap_model::max_cell_size, &bench_colors());
    model.set_playing(true);
    std::string text = busy_map_text('@');
    for (auto _ : state) {
        model.display_socket_data(text.data(), static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(model.map_bitmap().data());
    }
}
BENCHMARK(BM_DecodeAndRepaintAtLargestCellSize)->Unit(benchmark::kMillisecond);

void BM_AnimationStepAtLargestCellSize(benchmark::State& state) {
    kest_automap_model model(kest_automap_model::max_cell_size, &bench_colors());
    model.set_playing(true);
    model.set_random([](int32_t) { return 2; });
    model.mouse_motion(10, 10);  // the compass shows too
    kest_bitmap view(model.view_side(), model.view_side());
    std::string text = busy_map_text('B');
    model.display_socket_data(text.data(), static_cast<int32_t>(text.size()));
    for (auto _ : state) {
        if (!model.animating()) model.wall_bump(1);  // a jolt restarts the motion without a new map
        model.animation_tick();
        model.draw(view, nullptr);
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK(BM_AnimationStepAtLargestCellSize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
