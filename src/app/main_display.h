// The client's main text window: an ANSI display that opens clicked web
// addresses, pastes into the input line on a middle click, refreshes the
// status bar when scroll lock changes, can flash its border, and keeps the
// automap and group display in its top-right corner in the embedded layout.
#pragma once

#include "display/ansi_display.h"
#include "display/corner_layout.h"

class kest_automap_display;
class kest_group_display;

class kest_gui_timer;

// What every game-facing ANSI window of this client does with clicks.
class zclient_ansi_window : public kest_ansi_display {
public:
    zclient_ansi_window(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Opened on the main window's next tick, never from inside the click.
    void handle_url_click(const char* url) override;
    void handle_middle_mouse_click() override;
    void notify_scroll_lock_change() override;
};

class kest_main_ansi_display : public zclient_ansi_window {
public:
    static constexpr int32_t flash_ticks = 20;
    static constexpr int32_t flash_period_ms = 200;

    kest_main_ansi_display(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~kest_main_ansi_display() override;

    // Shows or hides the scroll bar as configured when that changed, lays out
    // the text on a size change, then places the corner panels.
    void on_layout(bool size_changed) override;

    // The border alternates black and white every 200 ms, 20 times, then the
    // normal border returns. A flash during a flash starts the count again.
    void start_border_flash();
    bool border_flashing() const { return flash_timer_ != nullptr; }

    // The group display when it is a child of this display (embedded layout), else null.
    void set_corner_group(kest_group_display* group) { corner_group_ = group; }
    // The automap display when it is docked here (embedded layout), else null; above the group display.
    void set_corner_automap(kest_automap_display* automap) { corner_automap_ = automap; }
    // Places (and shows or hides) the corner panels for the current size and settings.
    void place_corner_panels();

private:
    static void on_flash_tick(void* self, kest_gui_timer* timer);

    kest_gui_timer* flash_timer_ = nullptr;
    kest_textctrl_border_style flash_style_;
    kest_group_display* corner_group_ = nullptr;
    kest_automap_display* corner_automap_ = nullptr;
};
