// The automap on any map text: decoding reads only the given bytes and keeps
// every value in the range its section allows; painting (any terrain table,
// any cell size) stays inside the bitmaps and gives the same picture twice;
// the slide, jolt and level animations always come to rest.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "automap/automap_model.h"
#include "automap/map_painter.h"
#include "automap/map_text_decoder.h"
#include "fuzz_support.h"

namespace {

void check_ranges(const kest_automap_grid& grid) {
    for (int32_t y = 0; y < kest_automap_grid::size; ++y) {
        for (int32_t x = 0; x < kest_automap_grid::size; ++x) {
            const kest_automap_cell& c = grid.at(x, y);
            if (x % 2 == 1 && y % 2 == 1) {
                for (int32_t d : {c.d0, c.d1, c.d2, c.d3}) FUZZ_CHECK(d >= -64 && d <= 191);
                FUZZ_CHECK(c.v == 0);
            } else if (x % 2 == 0 && y % 2 == 0) {
                FUZZ_CHECK((c.v & ~0x3F003F) == 0);
            } else {
                FUZZ_CHECK(c.v >= -64 && c.v <= 191);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    int32_t cs = input.ConsumeIntegralInRange<int32_t>(0, 17);
    int32_t terrains = input.ConsumeIntegralInRange<int32_t>(0, 8);
    std::vector<uint32_t> base, second, dark, light;
    for (int32_t i = 0; i < terrains; ++i) {
        base.push_back(input.ConsumeIntegral<uint32_t>() & 0xFFFFFF);
        second.push_back(0);
        dark.push_back(input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint32_t>() & 0xFFFFFF);
        light.push_back(input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint32_t>() & 0xFFFFFF);
    }
    int32_t bump = input.ConsumeIntegralInRange<int32_t>(-1, 9);
    // An exact-size copy, so a read past the text's end is caught.
    std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    std::vector<char> text(bytes.begin(), bytes.end());
    int32_t length = static_cast<int32_t>(text.size());

    kest_automap_grid first, second_grid;
    kest_map_text_result a = kest_decode_map_text(text.data(), length, first);
    kest_map_text_result b = kest_decode_map_text(text.data(), length, second_grid);
    FUZZ_CHECK(first == second_grid && a.movement == b.movement && a.level == b.level);
    FUZZ_CHECK(length == 0 ? a.movement == 0 : a.movement == static_cast<unsigned char>(text[0]));
    check_ranges(first);

    kest_terrain_color_table colors;
    colors.set(base, second, dark, light);
    kest_automap_model model(cs, &colors);
    model.set_random([](int32_t range) { return range; });
    model.set_playing(true);
    model.queue_socket_data(text.data(), length);
    model.queue_socket_data(text.data(), length);
    model.wall_bump(bump);
    kest_bitmap view(model.view_side(), model.view_side());
    int32_t ticks = 0;
    while (model.animation_tick()) {
        FUZZ_CHECK(++ticks < 1000);
        model.draw(view, nullptr);
    }
    FUZZ_CHECK(!model.animating() && model.queued() == 0);
    // A queued copy keeps at most 4079 bytes; the last text shown is the queued one.
    if (length <= kest_automap_model::max_queued_length) FUZZ_CHECK(model.grid() == first);

    kest_bitmap again(model.map_bitmap().width(), model.map_bitmap().height());
    kest_paint_automap(again, model.grid(), colors, model.cell_size(), true);
    FUZZ_CHECK(std::memcmp(again.data(), model.map_bitmap().data(),
                           static_cast<size_t>(again.stride()) * static_cast<size_t>(again.height())) == 0);
    return 0;
}
