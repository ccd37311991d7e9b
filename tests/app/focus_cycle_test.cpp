// F6 in screen reader mode: the order of the stops, with and without the channel window.
#include <gtest/gtest.h>

#include "app/focus_cycle.h"

TEST(FocusCycle, F6VisitsEachStopAndReturnsToTheCommandLine) {
    using stop = kest_focus_stop;
    struct cycle_case {
        stop now;
        bool channel_shown;
        stop next;
    };
    const cycle_case cases[] = {
        {stop::command_line, false, stop::game_text},
        {stop::game_text, false, stop::command_line},
        {stop::command_line, true, stop::game_text},
        {stop::game_text, true, stop::channel_text},
        {stop::channel_text, true, stop::command_line},
        // The channel window was switched off while its text had the focus.
        {stop::channel_text, false, stop::command_line},
        {stop::elsewhere, true, stop::command_line},
    };
    for (const cycle_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.now) * 10 + c.channel_shown);
        EXPECT_EQ(kest_next_focus_stop(c.now, c.channel_shown), c.next);
    }
}
