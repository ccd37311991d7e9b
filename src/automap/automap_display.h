// kest_automap_display: the automap panel - a title bar with the area name
// or "Combat!", a border, and the renderer below it. It runs the 20 ms
// animation timer and the border flash, and resizes itself with the map.
//
// Size: (S + 2) x (S + 23) pixels for a view of side S; the renderer sits at (1, 22).
#pragma once

#include <functional>
#include <string>

#include <wx/timer.h>

#include "automap/automap_panel.h"
#include "automap/automap_renderer.h"
#include "panels/embedded_window.h"

class kest_automap_display : public kest_embedded_window {
public:
    static constexpr int32_t animation_period_ms = 20;
    static constexpr int32_t flash_count = 20;
    static constexpr int32_t flash_period_ms = 200;
    // Cell sizes of the Big, Medium and Small Map menu items.
    static constexpr int32_t big_map = 13, medium_map = 9, small_map = 7;

    // The renderer's window name is the display's name followed by " renderer".
    kest_automap_display(wxWindow* parent, const wxString& name, int32_t cell_size);
    ~kest_automap_display() override;

    kest_automap_renderer* renderer() { return renderer_; }
    kest_automap_model& model() { return renderer_->model(); }
    // The display's own size for its cell size.
    wxSize own_size() const;

    void set_title(const char* text);
    void combat_on();
    void combat_off();
    void set_playing(bool playing);
    // The border flashes white and black 20 times, every 200 ms.
    void flash();
    // After new map text or a wall bump: runs the 20 ms animation timer until
    // the model's animation ends (it does not run while nothing moves).
    void animate();
    int32_t flash_state() const { return state_.flash; }
    const kest_automap_panel_state& panel_state() const { return state_; }
    // Combat off, no title, the renderer reset.
    void disconnect();

    // Size commands: each resizes the display and calls the size handler when the size changed.
    void set_cell_size(int32_t cs);
    void increase_size();
    void decrease_size();
    // Called with the new cell size (the main window stores it and lays out).
    void set_size_handler(std::function<void(int32_t)> handler) { size_changed_ = std::move(handler); }

    void on_layout(bool size_changed) override;
    // The border takes the button theme's frame colour.
    void render(kest_bitmap& bitmap) override;
    void on_button_theme_changed() override { refresh(); }

private:
    void on_animation_timer(wxTimerEvent& event);
    void on_flash_timer(wxTimerEvent& event);
    void after_size_command(bool changed);

    kest_automap_renderer* renderer_ = nullptr;
    std::string title_;
    kest_automap_panel_state state_;
    wxTimer animation_timer_;
    wxTimer flash_timer_;
    int32_t flashes_left_ = 0;
    std::function<void(int32_t)> size_changed_;
};
