// Which display the find bar opens over: the main display, or the selected
// channel tab when the player last clicked into the channel window.
#include "app/main_display.h"
#include "app/main_window.h"
#include "display/channel_window.h"
#include "display/find_bar.h"

void kest_mw::note_find_target(wxWindow* focused) {
    for (wxWindow* step = focused; step; step = step->GetParent()) {
        if (step == main_display) {
            find_in_channel_ = false;
            return;
        }
        if (dynamic_cast<kest_channel_display*>(step)) {
            find_in_channel_ = true;
            return;
        }
    }
}

void kest_mw::open_find() {
    kest_textctrl* target = main_display;
    if (find_in_channel_ && channel_window && channel_window->shown()) {
        kest_channel_window_panel* tab = channel_window->current_channel();
        if (tab && tab->display()) target = tab->display();
    }
    if (kest_find_bar* bar = kest_find_bar::of(target)) bar->open();
}
