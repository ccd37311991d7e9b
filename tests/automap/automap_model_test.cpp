/*
 * Feeds map texts to the automap model and drives its animation by calling animation_tick
 * directly, with no window or timer. A text that arrives while the model is still is shown at once
 * and may start a slide or zoom; one that arrives during an animation waits in a bounded queue,
 * and the ticks that finish one animation take the next text. The tests follow this through the
 * pixel offsets, the level counter and the terrain of one room. They also cover wall bumps, cell
 * size limits, and the compass directions under the mouse, which respond only in the playing
 * state.
 */
#include "automap/automap_model.h"

#include <string>

#include <gtest/gtest.h>

#include "automap/compass.h"
#include "automap/map_text_fixture.h"
#include "support/log_capture.h"

namespace {

// A playing model at cell size 9 whose slide step is always 3 (the random
// part of the step is fixed at its middle value).
struct playing_model : kest_automap_model {
    explicit playing_model(int32_t cs = 9, const kest_terrain_color_table* colors = &table())
        : kest_automap_model(cs, colors) {
        // With cell size 9 a draw of 2 gives (9 + 2 - 1) / 3 = 3 in whole numbers, so tick counts
        // can be foretold.
        set_random([](int32_t) { return 2; });
        set_playing(true);
    }
    void show(const std::string& text) { queue_socket_data(text.data(), static_cast<int32_t>(text.size())); }
    int ticks_until_still() {
        // Counts the ticks that returned true. The tick that brings an animation to rest is among
        // them; the final one, which found nothing to do, is not.
        int ticks = 0;
        while (animation_tick()) ++ticks;
        return ticks;
    }
    static kest_terrain_color_table& table() {
        // One table serves every model built with the default argument, and as a static it
        // outlives them.
        static kest_terrain_color_table t;
        return t;
    }
};

std::string map_with_room(char movement, int terrain, char level = 0) {
    // The terrain number can be read back as d0 of room 11, 11, which is how the tests tell which
    // text is being shown.
    return map_text_fixture().room(11, 11, terrain, 0, 1, 0).text(movement, level);
}

TEST(AutomapModel, MovementCharactersStartTheSlideFromTheDirectionOfTravel) {
    struct slide_case {
        char movement;
        int x, y;  // in units of 2 * cs = 18
    };
    // Each offset is two cells, 18 pixels at cell size 9, and E to H move on both axes. 'Z' stands
    // for a character that starts no slide.
    const slide_case cases[] = {{'A', 0, 1},  {'B', -1, 0}, {'C', 0, -1}, {'D', 1, 0}, {'E', -1, 1},
                                {'F', -1, -1}, {'G', 1, -1}, {'H', 1, 1},  {'Z', 0, 0}};
    for (const slide_case& c : cases) {
        playing_model model;
        model.show(map_with_room(c.movement, 0));
        EXPECT_EQ(model.offset_x(), c.x * 18) << c.movement;
        EXPECT_EQ(model.offset_y(), c.y * 18) << c.movement;
    }
}

TEST(AutomapModel, SlideStepsBackToRestThreePixelsPerTickAtCellSizeNine) {
    playing_model model;
    EXPECT_FALSE(model.animation_active()) << "nothing to animate before a move";
    model.show(map_with_room('B', 0));
    // From -18 in steps of 3, rest is reached on the sixth tick.
    const int expected[] = {-15, -12, -9, -6, -3, 0};
    for (int x : expected) {
        // The display's timer runs while this holds, so each step gets its tick.
        EXPECT_TRUE(model.animation_active()) << x;
        // The tick that arrives at 0 still returns true, so the last position gets drawn.
        EXPECT_TRUE(model.animation_tick());
        EXPECT_EQ(model.offset_x(), x);
    }
    EXPECT_FALSE(model.animating());
    // The tick that reached rest ended it: the display's timer stops here.
    EXPECT_FALSE(model.animation_active());
    EXPECT_FALSE(model.animation_tick());  // the active flag cleared with nothing queued
}

TEST(AutomapModel, SlideStepUsesTheRandomPartAndNeverOvershoots) {
    playing_model model(13);
    int draws = 0;
    // Replaces the fixed draw of the constructor; the model must ask for a range of 3, and the
    // draws run from 1 to 3.
    model.set_random([&draws](int32_t range) {
        EXPECT_EQ(range, 3);
        return ++draws % 3 + 1;  // 2, 3, 1, 2, ...
    });
    model.show(map_with_room('D', 0));  // x = +26
    // Steps (13 + r - 1) / 3: r = 2 -> 4, r = 3 -> 5, r = 1 -> 4.
    const int expected[] = {22, 17, 13, 9, 4, 0};
    for (int x : expected) {
        model.animation_tick();
        EXPECT_EQ(model.offset_x(), x);
    }
}

TEST(AutomapModel, LevelCharactersRunTheZoomAnimation) {
    playing_model model;
    model.show(map_with_room('@', 0, 'A'));
    EXPECT_EQ(model.level_counter(), 1);
    // 'A' counts up from 1 and falls back to 0 on the tick after 9, while 'B' below counts down
    // from 9. Both take nine ticks.
    for (int counter = 2; counter <= 9; ++counter) {
        model.animation_tick();
        EXPECT_EQ(model.level_counter(), counter);
    }
    model.animation_tick();
    EXPECT_EQ(model.level_counter(), 0);

    model.show(map_with_room('@', 0, 'B'));
    EXPECT_EQ(model.level_counter(), 9);
    EXPECT_EQ(model.ticks_until_still(), 9);
    EXPECT_EQ(model.level_counter(), 0);

    model.show(map_with_room('@', 0, 'C'));  // any other level character: no animation
    EXPECT_EQ(model.level_counter(), 0);
}

TEST(AutomapModel, TextsArrivingDuringASlideAreShownInOrderFasterWhileManyWait) {
    playing_model model;
    model.show(map_with_room('A', 1));
    // The first text went straight to the grid, so only these four wait.
    for (int terrain = 2; terrain <= 5; ++terrain) model.show(map_with_room('B', terrain));
    EXPECT_EQ(model.queued(), 4);
    EXPECT_EQ(model.grid().at(11, 11).d0, 1);

    // After each text is taken: the text shown, the speed-up, and the ticks the slide before it took.
    struct step {
        int terrain, speed_up, slide_ticks;
    };
    // The speed-up is added to the step of 3, and slide_ticks belongs to the slide that ran before
    // the row's text was taken. At speed-up 0, 18 pixels take 6 ticks; at 1 the step is 4 and they
    // take 5; at 2 the step is 5 and they take 4.
    const step steps[] = {{2, 1, 6}, {3, 2, 5}, {4, 1, 4}, {5, 1, 5}};
    for (const step& s : steps) {
        int waiting = model.queued();
        int ticks = 0;
        while (model.queued() == waiting) {
            model.animation_tick();
            ++ticks;
        }
        EXPECT_EQ(model.grid().at(11, 11).d0, s.terrain);
        EXPECT_EQ(model.speed_up(), s.speed_up) << s.terrain;
        // The tick that ends one slide also takes the next text, so the offset is already at the
        // new start and never reads 0 in between.
        EXPECT_EQ(model.offset_x(), -18);
        EXPECT_EQ(ticks, s.slide_ticks) << s.terrain;
    }
    model.ticks_until_still();
    EXPECT_EQ(model.speed_up(), 0);
}

TEST(AutomapModel, QueuedCopiesAreCutAt4079BytesWithAMessage) {
    // The longest text that fits whole, and one that has to be cut.
    const int lengths[] = {4079, 5000};
    for (int length : lengths) {
        playing_model model;
        // Starts a slide, so that the long text is queued and not shown directly.
        model.show(map_with_room('A', 0));
        std::string text = map_with_room('@', 7);
        // The map stays at the front and the padding follows it, so cutting the end leaves the
        // room readable.
        text.resize(static_cast<size_t>(length), 'x');
        log_capture log;
        debug_level = 2;
        model.show(text);
        std::string expected =
            length > 4079 ? "queue_socket_data() - automap too big, got len " + std::to_string(length) + ".\n" : "";
        EXPECT_EQ(log.text(), expected);
        model.ticks_until_still();
        EXPECT_EQ(model.grid().at(11, 11).d0, 7);  // the cut text was shown
    }
}

TEST(AutomapModel, QueueDropsTheOldestTextWhenFull) {
    playing_model model;
    model.show(map_with_room('A', 0));
    // The terrains run from 1 to the limit plus 5, so the five oldest texts are pushed out and the
    // newest is the one left on the grid at the end.
    for (int i = 0; i < kest_automap_model::max_queued_texts + 5; ++i) model.show(map_with_room('@', i + 1));
    EXPECT_EQ(model.queued(), kest_automap_model::max_queued_texts);
    model.ticks_until_still();
    EXPECT_EQ(model.grid().at(11, 11).d0, kest_automap_model::max_queued_texts + 5);
}

TEST(AutomapModel, WallBumpJoltsAwayFromTheWallUnlessAnAnimationRuns) {
    struct bump_case {
        int direction, x, y;
    };
    // -2/3 of the slide offsets, truncated: 2 * 9 / 3 = 6.
    const bump_case cases[] = {{0, 0, -6}, {1, 6, 0}, {2, 0, 6}, {3, -6, 0}, {4, 6, -6}, {7, -6, -6}, {8, 0, 0}};
    for (const bump_case& c : cases) {
        playing_model model;
        int sounds = 0;
        model.set_wall_bump_sound([&sounds] { ++sounds; });
        model.wall_bump(c.direction);
        EXPECT_EQ(model.offset_x(), c.x) << c.direction;
        EXPECT_EQ(model.offset_y(), c.y) << c.direction;
        // Direction 8 is outside the valid 0 to 7: it neither jolts nor makes a sound.
        EXPECT_EQ(sounds, c.direction <= 7 ? 1 : 0);
        model.ticks_until_still();
        EXPECT_FALSE(model.animating());
    }
    // A bump during a slide is ignored. Had it been accepted, direction 0 would have set the
    // offset to 0, -6.
    playing_model sliding;
    sliding.show(map_with_room('B', 0));
    sliding.wall_bump(0);
    EXPECT_EQ(sliding.offset_x(), -18);
    EXPECT_EQ(sliding.offset_y(), 0);
}

TEST(AutomapModel, CellSizesStayOddAndBounded) {
    struct size_case {
        int from;
        const char* step;  // "set N", "up", "down"
        int arg, expected;
    };
    // Sizes run from 5 to 31, and an even request goes up to the next odd one, 8 to 9 and 10 to
    // 11. Single steps move by two and stop at either limit.
    const size_case cases[] = {
        {5, "down", 0, 5},   {13, "up", 0, 15},   {9, "set", 8, 9},      {9, "set", 10, 11},
        {9, "set", 1, 5},    {9, "set", 400, 31}, {31, "up", 0, 31},     {9, "set", -7, 5},
    };
    for (const size_case& c : cases) {
        playing_model model(c.from);
        std::string step = c.step;
        if (step == "up") model.increase();
        else if (step == "down") model.decrease();
        else model.set_cell_size(c.arg);
        EXPECT_EQ(model.cell_size(), c.expected) << c.from << " " << c.step << " " << c.arg;
        // Bitmap and view must follow each size change: at cell size 9 they measure 208 and 165
        // pixels.
        EXPECT_EQ(model.map_bitmap().width(), 23 * c.expected + 1);
        EXPECT_EQ(model.view_side(), 18 * c.expected + 3);
    }
    // The constructor applies the same upper limit as set_cell_size.
    EXPECT_EQ(kest_automap_model(400).cell_size(), 31);
}

TEST(AutomapModel, ClicksWalkTowardsTheCompassDirection) {
    playing_model model;  // S = 165, centre 82
    struct click_case {
        int x, y;
        const char* word;
    };
    // A click near the centre gives no word, even 10 pixels off on both axes. The two right-hand
    // corners mean up and down, so southeast is found further in, at 120, 120.
    const click_case cases[] = {
        {164, 164, "down"}, {164, 0, "up"},       {82, 82, nullptr},       {92, 92, nullptr},
        {150, 82, "east"},  {82, 10, "north"},    {82, 130, "south"},      {10, 82, "west"},
        {20, 20, "northwest"}, {130, 30, "northeast"}, {30, 130, "southwest"}, {120, 120, "southeast"},
    };
    for (const click_case& c : cases) {
        const char* word = model.left_down(c.x, c.y);
        if (c.word) {
            ASSERT_NE(word, nullptr) << c.x << "," << c.y;
            EXPECT_STREQ(word, c.word) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(word, nullptr) << c.x << "," << c.y;
        }
    }
}

TEST(AutomapModel, EveryCompassArrowSitsOnItsOwnDirection) {
    // Covers the smallest and largest cell size. The arrow positions and the hit test are computed
    // separately from the view side, so changing the layout of one without the other fails here.
    for (int cs : {5, 9, 13, 31}) {
        kest_automap_model model(cs);
        kest_compass_arrow arrows[10];
        kest_compass_arrows(model.view_side(), arrows);
        for (const kest_compass_arrow& arrow : arrows) {
            EXPECT_EQ(kest_automap_direction_at(arrow.x, arrow.y, model.view_side(), cs), arrow.direction)
                << arrow.label << " at cell size " << cs;
        }
    }
}

TEST(AutomapModel, OutsideThePlayingStateTheMouseDoesNothing) {
    // Uses the plain model, since playing_model enters the playing state in its constructor.
    kest_automap_model model(9);
    EXPECT_FALSE(model.mouse_enter());
    EXPECT_FALSE(model.mouse_motion(150, 82));
    EXPECT_EQ(model.left_down(150, 82), nullptr);
    EXPECT_FALSE(model.compass_visible());

    model.set_playing(true);
    EXPECT_TRUE(model.mouse_enter());
    EXPECT_TRUE(model.mouse_motion(150, 82));
    // The point that gives "east" when clicked is direction 1.
    EXPECT_EQ(model.hovered(), 1);
    EXPECT_FALSE(model.mouse_motion(151, 82));  // same direction: no refresh
    EXPECT_TRUE(model.mouse_leave());
    EXPECT_FALSE(model.compass_visible());
    EXPECT_EQ(model.hovered(), 0);
}

TEST(AutomapModel, ResetEmptiesGridAndQueue) {
    playing_model model;
    model.show(map_with_room('A', 3));
    // The first text's slide is still running, so this one is queued and reset has both a shown
    // and a waiting map to drop.
    model.show(map_with_room('A', 4));
    model.reset();
    EXPECT_EQ(model.queued(), 0);
    EXPECT_FALSE(model.grid().room_present(11, 11));
    // Ticking on shows that the queued map does not come back after the reset.
    model.ticks_until_still();
    EXPECT_FALSE(model.grid().room_present(11, 11));
}

}  // namespace
