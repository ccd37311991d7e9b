// The main window's button bars and popups: the direction keypad and the hint
// buttons in the right column, the function-key bar and the popup button row
// along the bottom, the popup windows, and what a clicked button asks of the
// window (its command through the command processor, the focus back to the
// input line).
#include <wx/menu.h>

#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/popup_manager.h"
#include "config/zconfig.h"
#include "panels/direction_buttons.h"
#include "panels/fkey_buttons.h"
#include "panels/hint_buttons.h"

namespace {

class mw_button_host : public kest_button_host {
public:
    explicit mw_button_host(kest_mw& mw) : mw_(mw) {}

    void run_command(const char* command, int32_t echo, bool from_server) override {
        process_command_line(command, echo, from_server ? kest_command_origin::server : kest_command_origin::player);
    }

    void after_button_click() override {
        focus_input();
        if (mw_.main_display) mw_.main_display->scroll_to_end();
    }

    void focus_input() override {
        if (mw_.input_window) mw_.transfer_focus_main(mw_.input_window);
    }

    bool logged_in() const override { return mw_.login_state == 2; }

private:
    kest_mw& mw_;
};

// The menu bar's "&Popups" menu.
wxMenu* popups_menu(wxMenuBar* bar) {
    if (!bar) return nullptr;
    int index = bar->FindMenu("&Popups");
    return index == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(index));
}

}  // namespace

void kest_mw::create_button_bars() {
    button_host_ = std::make_unique<mw_button_host>(*this);
    direction_buttons = std::make_unique<kest_direction_buttons>(this, *button_host_);
    hint_buttons = std::make_unique<kest_hint_buttons>(this, *button_host_);
    fkey_manager = std::make_unique<kest_fkey_manager>(this, *button_host_);
    hint_buttons->show_disconnected_hints();
}

void kest_mw::create_popup_manager() {
    popup_manager = std::make_unique<kest_popup_manager>(this, *button_host_, popups_menu(menu_bar_));
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { popup_manager->handle_menu(event.GetId()); },
         kest_popup_manager::first_item_id, kest_popup_manager::reset_positions_id);
}

void kest_mw::destroy_button_bars() {
    popup_manager.reset();
    fkey_manager.reset();
    hint_buttons.reset();
    direction_buttons.reset();
}

void kest_mw::button_bar_sizes(kest_mw_layout_input& in) const {
    in.direction_width = kest_direction_keypad_width;
    in.direction_height = kest_direction_keypad_height;
    in.fkey_width = kest_fkey_manager::preferred_width(kest_mw_button_bar_height);
}

namespace {

void place_group(kest_transparent_window* group, const kest_mw_placement& at) {
    if (!group) return;
    if (at.placed) group->set_rect(at.x, at.y, at.width, at.height);
    if (group->shown() != at.placed) group->set_shown(at.placed);
}

}  // namespace

void kest_mw::place_button_bars(const kest_mw_layout_result& result) {
    place_group(direction_buttons.get(), result.direction_buttons);
    place_group(hint_buttons.get(), result.hint_buttons);
    place_group(fkey_manager.get(), result.fkey_buttons);
    place_group(popup_manager.get(), result.popup_buttons);
}
