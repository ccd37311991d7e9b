/*
 * Connects the text display to the main window and to the panels in its corner. Clicks and scroll
 * lock changes are passed on through kest_main_window(), and do nothing when there is no window.
 * Each layout ends in place_corner_panels, which gathers sizes and settings, has
 * kest_compute_corner_layout decide, and applies the result. The border flash runs on a GUI timer
 * that exists only while a flash is going on, so a non-null flash_timer_ means the border is
 * flashing.
 */
#include "app/main_display.h"

#include "app/gui_timer.h"
#include "app/main_window.h"
#include "app/web_link.h"
#include "automap/automap_display.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "panels/group_display.h"

zclient_ansi_window::zclient_ansi_window(wxWindow* parent, wxWindowID id, const wxSize& size)
    : kest_ansi_display(parent, id, size) {}

void zclient_ansi_window::handle_url_click(const char* url) { open_url(url); }

void zclient_ansi_window::handle_middle_mouse_click() {
    if (kest_mw* mw = kest_main_window()) mw->paste_into_input();
}

void zclient_ansi_window::notify_scroll_lock_change() {
    if (kest_mw* mw = kest_main_window()) mw->refresh_status_bar();
}

kest_main_ansi_display::kest_main_ansi_display(wxWindow* parent, wxWindowID id, const wxSize& size)
    : zclient_ansi_window(parent, id, size) {}

kest_main_ansi_display::~kest_main_ansi_display() {
    // The timer's callback holds a bare pointer to this display, so a flash still running must not
    // outlive it.
    if (flash_timer_) flash_timer_->release();
}

void kest_main_ansi_display::on_layout(bool size_changed) {
    bool wanted = ZConfig::instance().get_mw_scrollbar_enable() != 0;
    if (wanted != scrollbar_visible()) {
        set_scrollbar_visible(wanted);  // lays the text out again itself
    } else {
        kest_textctrl::on_layout(size_changed);
    }
    place_corner_panels();
}

void kest_main_ansi_display::place_corner_panels() {
    const ZConfig& config = ZConfig::instance();
    kest_corner_layout_input in;
    in.display_width = GetClientSize().GetWidth();
    if (corner_automap_) {
        wxSize size = corner_automap_->own_size();
        in.automap_exists = true;
        in.automap_width = size.GetWidth();
        in.automap_height = size.GetHeight();
        in.automap_cell_size = corner_automap_->model().cell_size();
        in.automap_is_child = true;
        in.automap_wanted = config.get_current_layout() == 0 && config.get_automap_display() != 0;
    }
    if (corner_group_) {
        in.group_is_child = true;
        // An empty group takes no corner space even when its display is switched on.
        in.group_wanted = config.get_group_status_display() != 0 && !corner_group_->members().empty();
        in.group_height = corner_group_->preferred_height();
    }
    kest_corner_layout out = kest_compute_corner_layout(in);
    set_covered_right(out.covered_width);
    if (corner_automap_) {
        // A hidden panel keeps its old place; its position is set before Show, so it does not
        // appear at a stale one.
        if (out.automap.shown) {
            corner_automap_->set_position_and_size(out.automap.x, out.automap.y, out.automap.width,
                                                   out.automap.height);
        }
        corner_automap_->Show(out.automap.shown);
    }
    if (corner_group_) {
        if (out.group.shown) {
            corner_group_->set_position_and_size(out.group.x, out.group.y, out.group.width, out.group.height);
        }
        corner_group_->Show(out.group.shown);
    }
}

void kest_main_ansi_display::start_border_flash() {
    if (!flash_timer_) {
        flash_timer_ = kest_gui_timers().create();
        flash_timer_->set_callback(&kest_main_ansi_display::on_flash_tick, this);
    }
    flash_timer_->start_counted(flash_ticks, flash_period_ms);
}

void kest_main_ansi_display::on_flash_tick(void* self_pointer, kest_gui_timer* timer) {
    auto* self = static_cast<kest_main_ansi_display*>(self_pointer);
    // With 20 ticks, fire_count 0 to 18 paint a colour (even black, odd white); at 19 the test
    // reads 20 >= 20 and the normal border returns.
    if (timer->fire_count + 1 >= flash_ticks) {
        self->set_border_style(nullptr);
        // Cleared along with the release, so that the destructor does not release the timer again
        // and the next flash creates a new one.
        self->flash_timer_ = nullptr;
        timer->release();
    } else {
        kest_rgb color = (timer->fire_count % 2 == 0) ? kest_rgb(0, 0, 0) : kest_rgb(255, 255, 255);
        self->flash_style_.inner_width = 2;
        self->flash_style_.outer_width = 0;
        self->flash_style_.inner_following = color;
        self->flash_style_.inner_locked = color;
        self->set_border_style(&self->flash_style_);
    }
    self->refresh();
}
