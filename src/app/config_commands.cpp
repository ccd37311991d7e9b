/*
 * Turns one line of text into a panel change: the first word is looked up in a table of elements,
 * and the second picks what to do with the row found. Switching goes through small setters to the
 * shared ZConfig instance, while blinking goes to the command host passed in. The row decides
 * which actions an element has, so a new element needs a row and, if it can be switched, a setter.
 */
#include "app/config_commands.h"

#include "app/command_host.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "core/words.h"

namespace {

ZConfig& config() { return ZConfig::instance(); }

// One element: its word, the name its errors carry, what enable and disable
// set (null when the element has no such action) and what it flashes.
struct config_element {
    const char* word;
    const char* parser_name;
    void (*set)(bool on);
    bool has_flash;
    kest_flash_target flash;
    bool flash_turns_on;  // "flash" shows the element first
};

void set_automap(bool on) { config().set_automap_display(on); }
void set_hint_buttons(bool on) { config().set_hint_button_enable(on); }
void set_fkey_buttons(bool on) { config().set_fkey_button_display(on); }
void set_status_bar(bool on) { config().set_hpbar_enable(on); }
void set_popup_buttons(bool on) { config().set_popup_display(on); }
void set_direction_buttons(bool on) { config().set_direction_button_enable(on); }
void set_exp_bar(bool on) { config().set_exp_display(on); }

using target = kest_flash_target;

// The first matching row wins. A row with a null setter must keep flash_turns_on false, because
// run_action calls the setter unchecked before such a flash.
const config_element elements[] = {
    {"automap", "parse_cmd_automap", set_automap, true, target::automap, true},
    {"hint_buttons", "parse_cmd_hint_buttons", set_hint_buttons, true, target::hint_buttons, true},
    {"fkey_buttons", "parse_cmd_fkey_buttons", set_fkey_buttons, false, {}, false},
    {"status_bar", "parse_cmd_status_bar", set_status_bar, true, target::vital_bars, true},
    {"popup_buttons", "parse_cmd_popup_display", set_popup_buttons, true, target::popup_buttons, true},
    {"main_window", "parse_cmd_main_display", nullptr, true, target::main_display, false},
    {"input_window", "parse_cmd_input_window", nullptr, true, target::input_window, false},
    {"direction_buttons", "parse_cmd_direction_buttons", set_direction_buttons, false, {}, false},
    {"exp_bar", "parse_cmd_exp_bar", set_exp_bar, false, {}, false},
};

// An action the row lacks falls through to the log: "main_window enable" finds a null setter, so
// it is reported as a bad command at debug level 2 or higher.
void run_action(const config_element& element, const char* action, kest_command_host& host) {
    if (element.set && word_equal(action, "enable")) {
        element.set(true);
    } else if (element.set && word_equal(action, "disable")) {
        element.set(false);
    } else if (element.has_flash && word_equal(action, "flash")) {
        if (element.flash_turns_on) element.set(true);
        host.flash(element.flash);
    } else if (debug_level >= 2) {
        kest_string_buffer shown;
        shown.append_line(action);
        debug_printf("Error in kest_mw::%s(), bad command '%s'.\n", element.parser_name, shown.text());
    }
}

}  // namespace

void config_cmd_process(const char* text, kest_command_host& host) {
    while (text && (*text == ' ' || *text == '\t')) ++text;
    // A text of only spaces and tabs has been walked to its end by now, so it gets the same
    // warning as a null one.
    if (!text || !*text) {
        if (debug_level >= 1) debug_printf("Warning in kest_mw::config_cmd_process() - got null string?\n");
        return;
    }
    for (const config_element& element : elements) {
        if (!word_equal(text, element.word)) continue;
        // A known element ends the search even when next_arg gives null, so a bare "automap" does
        // not reach the unknown-command warning below.
        if (const char* action = next_arg(text)) run_action(element, action, host);
        return;
    }
    if (debug_level >= 1) {
        kest_string_buffer shown;
        shown.append_line(text);
        debug_printf("Warning in kest_mw::config_cmd_process() - got unknown command '%s'.\n", shown.text());
    }
}
