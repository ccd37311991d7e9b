// The main window's status panels: the vital bars and the status bar with its
// sky bar, created hidden, placed by the layout and shown for a logged-in
// player as the configuration says.
#include "app/embedded_images.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "config/zconfig.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"

void kest_mw::create_status_panels() {
    // Both panels are made with this window as parent, and wxWidgets destroys children with their
    // parent, so nothing here deletes them.
    status_display = new kest_status_display(this, "main status display");
    status_display->Hide();

    kest_status_bar_images images;
    images.lock = embedded_lock_icon;
    for (int32_t i = 0; i < embedded_status_icon_count; ++i) images.icons[i] = embedded_status_icons[i];
    kest_status_bar::scroll_lock_access scroll_lock;
    // Both callbacks look at main_display when called, not when created, so they tolerate a
    // display that is still null. Locked means the display is not following new text.
    scroll_lock.is_locked = [this] { return main_display && !main_display->is_following(); };
    scroll_lock.unlock = [this] {
        if (main_display) main_display->scroll_to_end();
    };
    status_bar = new kest_status_bar(this, "main status bar", images, scroll_lock);
    status_bar->Hide();
    // A child's shown flag is separate from its parent's: the sky bar can be marked shown here yet
    // stays invisible until the status bar itself is shown.
    status_bar->sky_bar()->Show(ZConfig::instance().get_sky_bar() != 0);

    const ZConfig& config = ZConfig::instance();
    status_display->set_display_flags(config.get_hpbar_enable() != 0, config.get_exp_display() != 0,
                                      config.get_enemy_hpbar_enable() != 0);
}

// Needs create_status_panels() to have run, since both pointers are used unchecked. A panel
// without a place is hidden; for a placed one Show() is not called here.
void kest_mw::place_status_panels(const kest_mw_layout_result& result) {
    if (const kest_mw_placement& p = result.status_bar; p.placed) {
        status_bar->set_position_and_size(p.x, p.y, p.width, p.height);
    } else {
        status_bar->Hide();
    }
    if (const kest_mw_placement& p = result.status_display; p.placed) {
        status_display->set_position_and_size(p.x, p.y, p.width, p.height);
    } else {
        status_display->Hide();
    }
    const ZConfig& config = ZConfig::instance();
    // Each placement sets the flags from the configuration again, so values given to
    // set_vital_bars() last past the next layout only if the configuration agrees.
    status_display->set_display_flags(config.get_hpbar_enable() != 0, config.get_exp_display() != 0,
                                      config.get_enemy_hpbar_enable() != 0);
}

void kest_mw::show_status_bar(bool shown) {
    if (!status_bar) return;
    status_bar->Show(shown);
    layout_dirty = true;
}

// Leaves layout_dirty alone, unlike the other show methods, as only a child of the status bar
// changes.
void kest_mw::show_sky_bar(bool shown) {
    if (status_bar) status_bar->sky_bar()->Show(shown);
}

void kest_mw::set_vital_bars(bool hp_bar, bool exp_bar, bool enemy_bar) {
    if (status_display) status_display->set_display_flags(hp_bar, exp_bar, enemy_bar);
    // Marked even when the panel does not exist yet.
    layout_dirty = true;
}

void kest_mw::show_vital_display(bool shown) {
    if (!status_display) return;
    status_display->Show(shown);
    layout_dirty = true;
}

// The main display's scrolling was locked or unlocked: the padlock follows.
void kest_mw::refresh_status_bar() {
    if (status_bar) status_bar->refresh();
}
