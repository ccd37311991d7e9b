/*
 * Picks the next stop from the present one alone, with no state kept, so a hidden channel text
 * simply shortens the cycle to two stops.
 */
#include "app/focus_cycle.h"

kest_focus_stop kest_next_focus_stop(kest_focus_stop now, bool channel_text_shown) {
    switch (now) {
    case kest_focus_stop::command_line: return kest_focus_stop::game_text;
    case kest_focus_stop::game_text:
        return channel_text_shown ? kest_focus_stop::channel_text : kest_focus_stop::command_line;
    case kest_focus_stop::channel_text:
    case kest_focus_stop::elsewhere: break;
    }
    return kest_focus_stop::command_line;
}
