// The keys the command line interprets, as plain values: the toolkit's key
// codes are translated once at the window's edge (command_line_editor.cpp).
// Printable keys keep their character code (letters upper case, as a key-down
// reports them); the named keys below lie above the character range.
#pragma once

#include <cstdint>
#include <string>

enum kest_key : int32_t {
    KEST_KEY_NONE = 0,
    KEST_KEY_BACKSPACE = 8,
    KEST_KEY_ESCAPE = 27,
    KEST_KEY_NAMED = 0x10000,
    KEST_KEY_ENTER,
    KEST_KEY_UP,
    KEST_KEY_DOWN,
    KEST_KEY_LEFT,
    KEST_KEY_RIGHT,
    KEST_KEY_HOME,
    KEST_KEY_END,
    KEST_KEY_PAGE_UP,
    KEST_KEY_PAGE_DOWN,
    KEST_KEY_MODIFIER,  // Shift, Control, Alt or Meta on its own
    // The numeric keypad, with or without Num Lock (keypad 8 and keypad Up are one key).
    KEST_KEY_PAD_HOME,     // 7
    KEST_KEY_PAD_UP,       // 8
    KEST_KEY_PAD_PAGE_UP,  // 9
    KEST_KEY_PAD_LEFT,     // 4
    KEST_KEY_PAD_BEGIN,    // 5 (Begin or Clear)
    KEST_KEY_PAD_RIGHT,    // 6
    KEST_KEY_PAD_END,      // 1
    KEST_KEY_PAD_DOWN,     // 2
    KEST_KEY_PAD_PAGE_DOWN,  // 3
    KEST_KEY_PAD_MINUS,
    KEST_KEY_PAD_PLUS,
    KEST_KEY_PAD_ENTER,
    KEST_KEY_F1,  // F1 .. F12 follow in order
    KEST_KEY_F12 = KEST_KEY_F1 + 11,
    // Any other toolkit key: this base plus the toolkit's code.
    KEST_KEY_OTHER_BASE = 0x20000,
};

struct kest_key_event {
    int32_t key = KEST_KEY_NONE;
    bool control = false;  // Control or Meta
    bool alt = false;
    bool shift = false;
};

// Keypad walking: the direction code of a keypad key (1 northwest .. 11 up),
// 0 for any other key; and the command each code sends (null for a bad code).
int32_t keypad_walk_code(int32_t key);
const char* keypad_walk_command(int32_t code);

// The alias a function key sends while logged in: "f01" .. "f12", prefixed
// "c" with Control, else "s" with Shift. Empty for Alt alone and for keys
// that are not function keys.
std::string function_key_alias(const kest_key_event& event);

// What special_key does with a key; the editor carries it out.
enum class kest_special_action {
    none,                   // not consumed
    channel_height_up,      // Control + "+" with Shift: channel window 5 percent higher
    channel_height_down,
    font_bigger,            // Control + "+": main font one point larger
    font_smaller,
    toggle_popup,           // Control + digit: popup window number `value` (1 .. 10)
    toggle_feature,         // Control + Shift + digit: the feature numbered `value`
    copy_or_break,          // Control + C
    erase_and_break,        // Control + D
    erase_line,             // Control + K
    toggle_automap,         // Control + M
    toggle_hp_bar,          // Control + P
    unfreeze,               // Control + Q
    freeze,                 // Control + S, Control + Z
    paste,                  // Control + V
    input_smaller,          // Control + {
    automap_smaller,        // Control + [
    input_bigger,           // Control + }
    automap_bigger,         // Control + ]
    erase_and_abort,        // Control + backslash
    page_up,                // lock, then half a screen up
    page_down,
    lines_up,               // lock, then `value` lines up
    lines_down,
    function_key,           // send `alias`, then follow the main display again
    escape,
    find,                   // Control + F: the find bar over the main display (or the channel tab last used)
};

struct kest_special_key_result {
    kest_special_action action = kest_special_action::none;
    int32_t value = 0;
    std::string alias;
};

// The special-key table. Popup toggles and function keys act only while logged in.
kest_special_key_result special_key_action(const kest_key_event& event, bool logged_in);
