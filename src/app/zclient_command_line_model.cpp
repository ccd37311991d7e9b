/*
 * Turns editor input into calls on the command host, changes to the shared ZConfig settings, or
 * lines handed to the dispatcher. Special keys are first looked up in the key table, and the
 * action found there is carried out by one switch; wheel, sent lines and keypad steps have their
 * own short paths. The hooks return 1 when the input was theirs and 0 when it was not. Whether the
 * main and channel displays follow new text is asked of the host each time, never stored here, and
 * several keys act differently depending on the answer.
 */
#include "app/zclient_command_line_model.h"

#include <algorithm>

#include "app/command_host.h"
#include "app/session_commands.h"
#include "config/zconfig.h"

namespace {

using action = kest_special_action;

ZConfig& config() { return ZConfig::instance(); }

constexpr int32_t channel_height_step = 5;  // percent
constexpr int32_t channel_height_min = 10;
constexpr int32_t channel_height_max = 80;
constexpr int32_t input_height_step = 12;  // pixels
constexpr int32_t input_height_min = 24;

}  // namespace

// The host is held by reference, so it must outlive the model. The dispatcher receives *this while
// the model is still being constructed, so its constructor must not use the model yet.
zclient_command_line_model::zclient_command_line_model(kest_command_host& host)
    : host_(host), dispatcher_(host, *this) {}

void zclient_command_line_model::follow_main_display() {
    if (!host_.main_following()) host_.main_scroll_to_end();
}

// Only the sign of notches counts: -1 and -4 both scroll up by wheel_lines. Scrolling is locked
// before the move, as for the page and line keys.
int32_t zclient_command_line_model::wheel_scroll(int32_t notches) {
    if (notches == 0) return 0;
    host_.main_lock_scrolling();
    if (notches < 0) {
        host_.main_scroll_up_lines(wheel_lines);
    } else {
        host_.main_scroll_down_lines(wheel_lines);
    }
    return 1;
}

int32_t zclient_command_line_model::send_line_hook(const std::string& line) {
    // The display returns to its end before the line is processed, not after.
    follow_main_display();
    dispatcher_.process_command_line(line.c_str(), 1);
    return 1;
}

int32_t zclient_command_line_model::keypad_walk(int32_t code, bool repeat) {
    const char* command = keypad_walk_command(code);
    // A code without a walking command is not taken, and the display stays where it is.
    if (!command) return 0;
    // Holding a keypad key walks one step, not one per auto-repeat.
    if (repeat) return 1;
    follow_main_display();
    dispatcher_.process_command_line(command, 1);
    return 1;
}

int32_t zclient_command_line_model::special_key(const kest_key_event& event, kest_editor_state& state) {
    // A modifier pressed alone must stop here: otherwise pressing Control to begin a combination
    // would already end a look at the scrollback below.
    if (event.key == KEST_KEY_MODIFIER) return 0;
    kest_special_key_result result = special_key_action(event, host_.login_state() == 2);
    if (result.action != action::none) return run_special_action(result, state);
    // Any other key ends a look at the scrollback, unless scrolling locks until asked.
    if (!host_.main_following() && !config().get_locking_scrollback_enable()) host_.main_scroll_to_end();
    // Still 0 after the scroll above, since the key itself has not been used up.
    return 0;
}

// Every action except none ends in 1, even when nothing changed, for instance when a height is
// already at its limit.
int32_t zclient_command_line_model::run_special_action(const kest_special_key_result& result,
                                                       kest_editor_state& state) {
    switch (result.action) {
    case action::none:
        return 0;
    case action::channel_height_up:
        // The limit is applied after the step, so the last step may be shorter: 78 + 5 = 83 is
        // stored as 80. Going down, 12 - 5 = 7 is stored as 10.
        config().set_channel_window_height(
            std::min(config().get_channel_window_height() + channel_height_step, channel_height_max));
        break;
    case action::channel_height_down:
        config().set_channel_window_height(
            std::max(config().get_channel_window_height() - channel_height_step, channel_height_min));
        break;
    case action::font_bigger:
        host_.change_font_size(1);
        break;
    case action::font_smaller:
        host_.change_font_size(-1);
        break;
    case action::toggle_popup:
        host_.toggle_popup(result.value);
        break;
    case action::toggle_feature:
        toggle_feature(result.value);
        break;
    case action::copy_or_break:
        copy_or_break(state);
        break;
    case action::erase_and_break:
        erase_line(state);
        dispatcher_.send_break();
        break;
    case action::erase_line:
        erase_line(state);
        break;
    case action::toggle_automap:
        config().set_automap_display(!config().get_automap_display());
        host_.layout_now();
        break;
    case action::toggle_hp_bar:
        config().set_hpbar_enable(!config().get_hpbar_enable());
        break;
    case action::unfreeze:
        // One press moves one display. The channel display gets its turn only when the main one
        // already follows, so with both scrolled back the main one goes first.
        if (!host_.main_following()) {
            host_.main_scroll_to_end();
        } else if (!host_.channel_following()) {
            host_.channel_scroll_to_end();
        }
        break;
    case action::freeze:
        host_.main_lock_scrolling();
        break;
    case action::paste:
        manual_clipboard_paste(state);
        break;
    case action::input_smaller:
        // Steps down stop at the minimum: 30 - 12 = 18 is stored as 24.
        config().set_input_height(std::max(config().get_input_height() - input_height_step, input_height_min));
        break;
    case action::input_bigger:
        config().set_input_height(config().get_input_height() + input_height_step);
        break;
    case action::automap_smaller:
        host_.step_automap_size(-1);
        break;
    case action::automap_bigger:
        host_.step_automap_size(1);
        break;
    case action::erase_and_abort:
        erase_line(state);
        dispatcher_.send_abort();
        break;
    case action::page_up:
        host_.main_lock_scrolling();
        host_.main_page_up();
        break;
    case action::page_down:
        host_.main_lock_scrolling();
        host_.main_page_down();
        break;
    case action::lines_up:
        host_.main_lock_scrolling();
        host_.main_scroll_up_lines(result.value);
        break;
    case action::lines_down:
        host_.main_lock_scrolling();
        host_.main_scroll_down_lines(result.value);
        break;
    case action::function_key:
        // Here the second argument is 0, where typed lines and keypad steps pass 1. The scroll to
        // the end comes after the command and does not depend on whether the display was
        // following.
        dispatcher_.process_command_line(result.alias.c_str(), 0);
        host_.main_scroll_to_end();
        break;
    case action::escape:
        escape(state);
        break;
    case action::find:
        host_.open_find();
        break;
    }
    return 1;
}

// The input line decides what the key means. With text in it, the key only copies, and the
// clipboard keeps its content when nothing is selected. With an empty line, a selection in the
// main display is cleared first, and a break is sent only when there is none.
void zclient_command_line_model::copy_or_break(kest_editor_state& state) {
    if (line_text(state).empty()) {
        erase_line(state);
        if (host_.main_has_selection()) {
            host_.main_clear_selection();
        } else {
            dispatcher_.send_break();
        }
        return;
    }
    std::string selected = selected_text(state);
    if (!selected.empty()) host_.set_clipboard(selected.c_str());
    state.place_caret(state.caret);
}

void zclient_command_line_model::escape(kest_editor_state& state) {
    // Escape also stops a reconnect that is waiting or under way.
    host_.session().cancel_reconnect();
    // Each press does one stage: main display to its end, then channel display to its end, and
    // only when both follow are the input line and both selections cleared. Text being typed
    // therefore survives the presses that leave the scrollback.
    if (!host_.main_following()) {
        host_.main_scroll_to_end();
    } else if (host_.channel_following()) {
        erase_line(state);
        host_.main_clear_selection();
        host_.channel_clear_selection();
    } else {
        host_.channel_scroll_to_end();
    }
}

bool zclient_command_line_model::clipboard_text(std::wstring* text) { return host_.get_clipboard(text); }

// Control + Shift + digit: quick switches of the panels.
void zclient_command_line_model::toggle_feature(int32_t number) {
    ZConfig& c = config();
    switch (number) {
    case 1: c.set_automap_display(!c.get_automap_display()); break;
    // This setting is a number, not a switch: any value other than 0 becomes 0, and 0 becomes 1. A
    // value of 2 is thus not restored by a second press.
    case 2: c.set_group_status_display(c.get_group_status_display() == 0 ? 1 : 0); break;
    case 3: c.set_hpbar_enable(!c.get_hpbar_enable()); break;
    case 4: c.set_enemy_hpbar_enable(!c.get_enemy_hpbar_enable()); break;
    case 5: c.set_exp_display(!c.get_exp_display()); break;
    case 7: c.set_fkey_button_display(!c.get_fkey_button_display()); break;
    case 8: c.set_popup_display(!c.get_popup_display()); break;
    case 9: c.set_mw_scrollbar_enable(!c.get_mw_scrollbar_enable()); break;
    // Numbers without a panel, such as 6, change nothing, yet the key still counts as taken.
    default: break;
    }
}
