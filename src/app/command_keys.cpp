/*
 * Turns key presses into decisions without touching a window: the caller passes a key value and
 * gets back a walk code, an alias or an action to carry out. special_key_action handles function
 * keys first, then the Control shortcuts in control_key, then the scroll keys and Escape. The two
 * walking functions share walk_table, one going from key to code and the other from code to
 * command. Nothing is remembered between calls, so the login flag comes in as an argument.
 */
#include "app/command_keys.h"

#include <cstdio>

namespace {

struct walk_entry {
    int32_t key;
    const char* command;
};

// In direction-code order: code = index + 1.
const walk_entry walk_table[] = {
    {KEST_KEY_PAD_HOME, "northwest"}, {KEST_KEY_PAD_UP, "north"},       {KEST_KEY_PAD_PAGE_UP, "northeast"},
    {KEST_KEY_PAD_LEFT, "west"},      {KEST_KEY_PAD_RIGHT, "east"},     {KEST_KEY_PAD_END, "southwest"},
    {KEST_KEY_PAD_DOWN, "south"},     {KEST_KEY_PAD_PAGE_DOWN, "southeast"}, {KEST_KEY_PAD_BEGIN, "scan -zc"},
    {KEST_KEY_PAD_MINUS, "down"},     {KEST_KEY_PAD_PLUS, "up"},
};
// Doubles as the highest valid direction code, so a row added at the end of walk_table extends
// both lookups.
constexpr int32_t walk_count = sizeof walk_table / sizeof walk_table[0];

using action = kest_special_action;

kest_special_key_result result(action what, int32_t value = 0) { return {what, value, std::string()}; }

bool is_digit(int32_t key) { return key >= '0' && key <= '9'; }

// Control held: the shortcuts that depend on the key alone.
kest_special_key_result control_key(const kest_key_event& event, bool logged_in) {
    int32_t key = event.key;
    bool shift = event.shift;
    if (key == '+' || key == '=' || key == KEST_KEY_PAD_PLUS)
        return result(shift ? action::channel_height_up : action::font_bigger);
    if (key == '-' || key == '_' || key == KEST_KEY_PAD_MINUS)
        return result(shift ? action::channel_height_down : action::font_smaller);
    // With Shift, 0 and 6 name no feature and give action::none, and no login is needed for the
    // others. Without Shift, 0 stands for popup 10.
    if (is_digit(key)) {
        int32_t digit = key - '0';
        if (shift) return (digit == 0 || digit == 6) ? result(action::none) : result(action::toggle_feature, digit);
        if (!logged_in) return result(action::none);
        return result(action::toggle_popup, digit == 0 ? 10 : digit);
    }
    switch (key) {
    case 'C': return result(action::copy_or_break);
    case 'D': return result(action::erase_and_break);
    case 'F': return result(action::find);
    case 'K': return result(action::erase_line);
    case 'M': return result(action::toggle_automap);
    case 'P': return result(action::toggle_hp_bar);
    case 'Q': return result(action::unfreeze);
    case 'S':
    case 'Z': return result(action::freeze);
    case 'V': return result(action::paste);
    // '[' with Shift and '{' give the same action, so it does not matter which of the two
    // characters the key-down reports.
    case '[': return result(shift ? action::input_smaller : action::automap_smaller);
    case '{': return result(action::input_smaller);
    case ']': return result(shift ? action::input_bigger : action::automap_bigger);
    case '}': return result(action::input_bigger);
    case '\\': return result(action::erase_and_abort);
    case KEST_KEY_UP: return shift ? result(action::lines_up, 2) : result(action::page_up);
    case KEST_KEY_DOWN: return shift ? result(action::lines_down, 2) : result(action::page_down);
    default: return result(action::none);
    }
}

}  // namespace

int32_t keypad_walk_code(int32_t key) {
    for (int32_t i = 0; i < walk_count; ++i)
        if (walk_table[i].key == key) return i + 1;
    return 0;
}

// Inverse of keypad_walk_code: code 2 reads index 1, "north". The 0 returned for a key that is not
// in the table is out of range here and gives null.
const char* keypad_walk_command(int32_t code) {
    if (code < 1 || code > walk_count) return nullptr;
    return walk_table[code - 1].command;
}

std::string function_key_alias(const kest_key_event& event) {
    if (event.key < KEST_KEY_F1 || event.key > KEST_KEY_F12) return std::string();
    if (event.alt && !event.control && !event.shift) return std::string();
    char alias[16];
    // Control is tested before Shift, so Control + Shift + F3 gives "cf03".
    snprintf(alias, sizeof alias, "%sf%02d", event.control ? "c" : event.shift ? "s" : "",
             event.key - KEST_KEY_F1 + 1);
    return alias;
}

kest_special_key_result special_key_action(const kest_key_event& event, bool logged_in) {
    if (event.key >= KEST_KEY_F1 && event.key <= KEST_KEY_F12) {
        if (!logged_in) return result(action::none);
        kest_special_key_result out;
        out.alias = function_key_alias(event);
        if (!out.alias.empty()) out.action = action::function_key;
        return out;
    }
    if (event.control) {
        kest_special_key_result out = control_key(event, logged_in);
        // A Control key that control_key leaves alone falls through, which is how Control + Shift
        // + Page Up reaches the two-line scroll below.
        if (out.action != action::none) return out;
    }
    switch (event.key) {
    case KEST_KEY_PAGE_UP:
    case KEST_KEY_PAD_PAGE_UP:
        return event.control && event.shift ? result(action::lines_up, 2) : result(action::page_up);
    case KEST_KEY_PAGE_DOWN:
    case KEST_KEY_PAD_PAGE_DOWN:
        return event.control && event.shift ? result(action::lines_down, 2) : result(action::page_down);
    case KEST_KEY_ESCAPE:
        return result(action::escape);
    default:
        return result(action::none);
    }
}
