/*
 * Carries out what the client commands ask for on the real windows, mostly by passing each call to
 * the main window, its main display or one of its panels. The main display is used without a null
 * check, so it must exist before any call that reaches it, whereas the channel window, popup
 * manager, automap, status display and hint buttons may be absent and are tested first. Clearing
 * the text and stepping the map size go on to refresh_main_display and layout_now, so their effect
 * shows at once.
 */
#include "app/command_host_mw.h"

#include <wx/string.h>

#include "display/clipboard.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/player_rules.h"
#include "app/popup_manager.h"
#include "automap/automap_display.h"
#include "display/channel_window.h"
#include "display/session_log.h"
#include "panels/hint_buttons.h"
#include "panels/status_display.h"
#include "core/debug_log.h"

// Both windows are held by reference and not owned, so they must outlive this host.
kest_mw_command_host::kest_mw_command_host(kest_mw& main_window, kest_input_window& input_window)
    : mw_(main_window), input_(input_window) {}

void kest_mw_command_host::write_notice_text(const char* text) { mw_.write_notice_text(text); }
void kest_mw_command_host::begin_notice() { mw_.begin_notice(); }
void kest_mw_command_host::show_notice(const char* text) { mw_.show_notice(text); }
// Local echo maps to the main window's quiet text; the begin and end calls have to stay paired.
void kest_mw_command_host::begin_local_echo() { mw_.begin_quiet_text(); }
void kest_mw_command_host::end_local_echo() { mw_.end_quiet_text(); }
void kest_mw_command_host::set_ansi_codes(int32_t first, int32_t second) { mw_.main_display->set_ansi_codes(first, second); }
void kest_mw_command_host::reset_colors() { mw_.main_display->reset_colors(); }

void kest_mw_command_host::refresh_main_display() {
    mw_.main_display->update_scroll_bar_if_dirty();
    mw_.main_display->refresh();
}

bool kest_mw_command_host::updates_suspended() { return mw_.main_display->updates_suspended(); }
void kest_mw_command_host::suspend_updates() { mw_.main_display->suspend_updates(); }
void kest_mw_command_host::resume_updates() { mw_.main_display->resume_updates(); }
void kest_mw_command_host::set_line_wrap(bool on) { mw_.main_display->set_line_wrap(on); }

void kest_mw_command_host::clear_main_display() {
    mw_.main_display->clear_ansi_text();
    refresh_main_display();
}

void kest_mw_command_host::debug_fill() { mw_.main_display->debug_fill(); }
void kest_mw_command_host::color_flash(const char* arguments) { mw_.main_display->parse_colorflash(arguments); }
bool kest_mw_command_host::main_following() { return mw_.main_display->is_following(); }
void kest_mw_command_host::main_scroll_to_end() { mw_.main_display->scroll_to_end(); }
void kest_mw_command_host::main_lock_scrolling() { mw_.main_display->lock_scrolling(); }
void kest_mw_command_host::main_page_up() { mw_.main_display->page_up(); }
void kest_mw_command_host::main_page_down() { mw_.main_display->page_down(); }
void kest_mw_command_host::main_scroll_up_lines(int32_t lines) { mw_.main_display->scroll_up_lines(lines); }
void kest_mw_command_host::main_scroll_down_lines(int32_t lines) { mw_.main_display->scroll_down_lines(lines); }
bool kest_mw_command_host::main_has_selection() { return mw_.main_display->has_selection(); }
void kest_mw_command_host::main_clear_selection() { mw_.main_display->clear_selection(); }

// The current channel tab; with no channel window everything counts as following.
void kest_mw_command_host::clear_channel_tabs() {
    if (mw_.channel_window) mw_.channel_window->clear_channels();
}
bool kest_mw_command_host::channel_following() {
    return !mw_.channel_window || mw_.channel_window->is_current_following();
}
void kest_mw_command_host::channel_scroll_to_end() {
    if (mw_.channel_window) mw_.channel_window->scroll_current(true);
}
void kest_mw_command_host::channel_clear_selection() {
    if (mw_.channel_window) mw_.channel_window->clear_selection_of_current();
}

int32_t kest_mw_command_host::login_state() { return mw_.login_state; }

// The session's tag handler has no entry for the tags the client commands pass
// ("icons", "sound"); this is what it does with them.
void kest_mw_command_host::process_tagged_data(const char* tag, const char*) {
    // Only a debug level of 2 or more leaves a trace; the data is ignored at any level.
    if (debug_level >= 2) debug_printf("Warning in kest_mw::process_tagged_data(), no handler for tag '%s'.\n", tag);
}

void kest_mw_command_host::system_shutdown() { mw_.system_shutdown_handler(); }

void kest_mw_command_host::start_session_log(const char* path, bool with_scrollback) {
    mw_.start_session_log(path, with_scrollback);
}

void kest_mw_command_host::stop_session_log() { mw_.stop_session_log(); }

std::string kest_mw_command_host::session_log_path() {
    // The path is asked for only while the log is active, so a stopped log reads as the empty
    // string the interface promises, whatever path it may still hold.
    return mw_.session_log().active() ? mw_.session_log().path() : std::string();
}

// Control and a digit: only while logged in.
void kest_mw_command_host::toggle_popup(int32_t number) {
    // In any other login state, or without a popup manager, the key does nothing.
    if (mw_.login_state == 2 && mw_.popup_manager) mw_.popup_manager->toggle_number(number);
}

void kest_mw_command_host::step_automap_size(int32_t delta) {
    mw_.step_map_size(delta);
    layout_now();
}

void kest_mw_command_host::change_font_size(int32_t delta) { mw_.change_text_font_size(delta); }

void kest_mw_command_host::layout_now() {
    mw_.layout();
    mw_.Refresh(true);
    // Cleared last, so a flag raised during layout() itself is dropped too and does not call for
    // the same layout again.
    mw_.layout_dirty = false;
}

void kest_mw_command_host::flash(kest_flash_target target) {
    // Each target has its own case and there is no default, so a target added to the enum does
    // nothing until it gets a case here. The main display and the input window are flashed without
    // a test; for the other four a missing panel means the flash is skipped.
    switch (target) {
    case kest_flash_target::main_display:
        mw_.main_display->start_border_flash();
        break;
    case kest_flash_target::input_window:
        input_.flash();
        break;
    case kest_flash_target::automap:
        if (mw_.automap_display) mw_.automap_display->flash();
        break;
    case kest_flash_target::vital_bars:
        if (mw_.status_display) mw_.status_display->start_flash();
        break;
    case kest_flash_target::hint_buttons:
        if (mw_.hint_buttons) mw_.hint_buttons->start_flash();
        break;
    case kest_flash_target::popup_buttons:
        if (mw_.popup_manager) mw_.popup_manager->flash_buttons();
        break;
    }
}

void kest_mw_command_host::set_clipboard(const char* utf8) { set_clipboard_data(utf8); }

bool kest_mw_command_host::get_clipboard(std::wstring* text) {
    wxString clipboard;
    // On failure *text keeps what it held, so callers must look at the result before using it; on
    // success text is written through and must not be null.
    if (!get_clipboard_data(clipboard)) return false;
    *text = clipboard.ToStdWstring();
    return true;
}

void kest_mw_command_host::open_find() { mw_.open_find(); }

const kest_rule_engine* kest_mw_command_host::player_rule_engine() {
    kest_player_rules* rules = mw_.player_rules();
    // The engine belongs to the rules object and is only lent, so the pointer must not be used
    // after that object is gone. Null means typed lines have no aliases to go through.
    return rules ? &rules->engine() : nullptr;
}
