/*
 * Carries out the game session's requests on the real main window, mostly by passing them on to
 * the panel concerned. Received text goes to the main display unless select_popup_output() has
 * chosen a popup, and end_popup_output() sends it back. Around a batch of text,
 * clear_new_text_flags() removes the old marks and repaint_new_text() then redraws just the
 * displays marked since. The automap and channel window may be absent, and requests for them are
 * then dropped.
 */
#include "app/session_window_mw.h"

#include <cstring>

#include <wx/utils.h>

#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/popup_manager.h"
#include "automap/automap_display.h"
#include "automap/terrain_colors.h"
#include "display/channel_window.h"
#include "session/server_certificate_pin.h"

// game_ gets this object twice, as its window and as its panels. Members are built in declaration
// order, so mw_ and output_ are ready before game_ could call back, and game_ is destroyed before
// them.
kest_mw_session::kest_mw_session(kest_mw& main_window)
    : mw_(main_window), game_(*this, *this, kest_server_pin_path()) {}

kest_mw_session::~kest_mw_session() = default;

// The weak reference turns null when the popup is destroyed, so callers get the main display from
// then on. Ask again for each use instead of keeping the pointer.
kest_ansi_display* kest_mw_session::output_display() {
    kest_ansi_display* target = output_.get();
    return target ? target : mw_.main_display;
}

// ---- notices into the main display ----

void kest_mw_session::begin_notice() { mw_.begin_notice(); }
void kest_mw_session::write_notice_text(const char* text) { mw_.write_notice_text(text); }
void kest_mw_session::show_notice(const char* text) { mw_.show_notice(text); }
void kest_mw_session::set_ansi_codes(int32_t first, int32_t second) { mw_.main_display->set_ansi_codes(first, second); }
void kest_mw_session::reset_colors() { mw_.main_display->reset_colors(); }

void kest_mw_session::refresh_main_display() {
    mw_.main_display->update_scroll_bar_if_dirty();
    mw_.main_display->refresh();
}

// Only channel messages copied into the main display come here: speech says
// them once, with their channel (channel_send).
void kest_mw_session::display_tilde_text_main(const char* text, int32_t length) {
    // The two calls around the text form a pair: without the closing one, later text would stay
    // quiet as well.
    mw_.begin_quiet_text();
    mw_.main_display->display_tilde_text(text, length);
    mw_.end_quiet_text();
}

void kest_mw_session::color_flash(const char* arguments) { mw_.main_display->parse_colorflash(arguments); }

// ---- received game text ----

void kest_mw_session::clear_new_text_flags() {
    mw_.main_display->clear_new_text();
    if (kest_ansi_display* target = output_.get()) target->clear_new_text();
    if (mw_.channel_window) mw_.channel_window->clear_new_text_flags();
}

void kest_mw_session::write_output_text(const char* text, int32_t length) {
    output_display()->xdisplay_ansi_text(text, length);
}

void kest_mw_session::repaint_new_text() {
    kest_ansi_display* displays[] = {mw_.main_display, output_.get()};
    // The second entry is null when no popup is the target, and a display without new text needs
    // no redraw.
    for (kest_ansi_display* display : displays) {
        if (!display || !display->new_text()) continue;
        display->update_scroll_bar_if_dirty();
        display->refresh();
    }
    if (mw_.channel_window) mw_.channel_window->repaint_new_text();
}

bool kest_mw_session::select_popup_output(const char* name, bool divert) {
    kest_ansi_display* popup = mw_.popup_manager ? mw_.popup_manager->find_popup_display(name) : nullptr;
    if (!popup) {
        // An unknown name also ends an earlier choice, so text meant for a missing popup goes to
        // the main display and not to the previous popup.
        output_ = nullptr;
        mw_.output_display = mw_.main_display;
        return false;
    }
    output_ = popup;
    // A diverted popup is emptied and filled again with its updates suspended. It must be finished
    // with end_popup_output(true), which is what resumes them.
    if (divert) {
        popup->suspend_updates();
        popup->clear_ansi_text();
    }
    return true;
}

void kest_mw_session::end_popup_output(bool undivert) {
    // Taken before output_ is cleared below. If the popup was destroyed in the meantime this is
    // the main display, and the undivert branch is then passed over.
    kest_ansi_display* target = output_display();
    target->update_scroll_bar_if_dirty();
    target->refresh();
    // Text that was added without diverting is followed to its end, so the newest line is in view.
    if (!undivert) {
        target->show_last_line();
    } else if (target != mw_.main_display) {
        // Only a popup is ever diverted: it shows its new contents at the place the old ones were seen.
        int32_t position = target->get_scroll_position();
        // The position was read before updates resume and is set again afterwards, so it holds
        // whatever resuming does to the scrolling.
        target->resume_updates();
        target->set_scroll_position(position);
    }
    output_ = nullptr;
    mw_.output_display = mw_.main_display;
}

// ---- the rest of the window ----

void kest_mw_session::select_history_list(const char* name) { ::select_history_list(name); }

void kest_mw_session::set_hidden_input(bool on) {
    // With no input window the request is dropped; it is not remembered for one created later.
    if (kest_input_window* input = kest_main_input_window()) input->set_hidden_input(on);
}

void kest_mw_session::set_editor_pushthrough(bool on) { mw_.set_editor_pushthrough(on); }
void kest_mw_session::set_title(const char* title) { mw_.SetTitle(wxString::FromUTF8(title)); }
int32_t kest_mw_session::login_state() { return mw_.login_state; }
void kest_mw_session::set_login_state(int32_t state) {
    // The automap follows the login state: 2 counts as playing, every other value as not playing.
    mw_.login_state = state;
    mw_.set_automap_playing(state == 2);
}
void kest_mw_session::mark_layout_dirty() { mw_.layout_dirty = true; }

// Does the layout at once, where mark_layout_dirty() only leaves a request. The flag is cleared at
// the end because this layout has met any request still waiting.
void kest_mw_session::layout_now() {
    mw_.layout();
    mw_.Refresh(true);
    mw_.layout_dirty = false;
}

// The leading :: selects the free function. Without it the method would call itself without end;
// the same holds for select_history_list().
void kest_mw_session::config_cmd_process(const char* text) { ::config_cmd_process(text); }
void kest_mw_session::beep() { wxBell(); }

// ---- the automap ----

void kest_mw_session::apply_automap_visibility() { mw_.apply_automap_visibility(); }

void kest_mw_session::reset_automap() {
    if (mw_.automap_display) mw_.automap_display->disconnect();
}

void kest_mw_session::queue_map_data(const char* data, int32_t length) {
    // Map data that arrives while there is no automap is lost, not kept for later.
    if (!mw_.automap_display) return;
    // The data is queued in the model first, so that the animation and redraw that follow can take
    // it into account.
    mw_.automap_display->model().queue_socket_data(data, length);
    mw_.automap_display->animate();
    mw_.automap_display->renderer()->refresh();
}

void kest_mw_session::set_automap_exits(int32_t mask) {
    if (!mw_.automap_display) return;
    mw_.automap_display->model().set_exits(mask);
    mw_.automap_display->renderer()->refresh();
}

void kest_mw_session::show_area_name(const char* name) {
    if (mw_.automap_display) mw_.automap_display->set_title(name);
}

void kest_mw_session::show_walk_fail(int32_t direction) {
    if (!mw_.automap_display) return;
    // The bump is recorded in the model before animate() is called, in the same order as for map
    // data.
    mw_.automap_display->model().wall_bump(direction);
    mw_.automap_display->animate();
    mw_.automap_display->renderer()->refresh();
}

void kest_mw_session::set_combat(bool in_combat) {
    if (!mw_.automap_display) return;
    if (in_combat) {
        mw_.automap_display->combat_on();
    } else {
        mw_.automap_display->combat_off();
    }
}

void kest_mw_session::set_terrain_colors(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
                                         const std::vector<uint32_t>& third, const std::vector<uint32_t>& fourth) {
    // The shared colour table is set even without an automap. With one, the map is repainted after
    // the table changes, since repainting earlier would use the old colours.
    kest_terrain_colors().set(base, second, third, fourth);
    if (!mw_.automap_display) return;
    mw_.automap_display->model().repaint_map();
    mw_.automap_display->renderer()->refresh();
}
