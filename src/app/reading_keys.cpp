/*
 * Turns an Alt key press into a reading action, and gives the default value, action none, for
 * other presses.
 */
#include "app/reading_keys.h"

kest_reading_key reading_key_action(const kest_key_event& event) {
    using action = kest_reading_action;
    if (!event.alt || event.control || event.shift) return {};
    // The digit's distance from '0' is the line number, so '3' gives 3.
    if (event.key >= '1' && event.key <= '9') return {action::nth_last_line, event.key - '0'};
    switch (event.key) {
    case 'L': return {action::step_back, 0};
    case 'V': return {action::vitals, 0};
    case 'E': return {action::enemy, 0};
    case 'S': return {action::sky, 0};
    case 'X': return {action::exits, 0};
    case 'C': return {action::channel, 0};
    case 'G': return {action::group, 0};
    default: return {};
    }
}
