// kest_status_display_base: the self-drawn base of the vital-bars panel and the
// status bar. It draws chosen bevel edges and can flash them: the "status_bar"
// "flash" configuration command makes them blink white and black.
#pragma once

#include <cstdint>

#include "panels/embedded_window.h"
#include "panels/status_edges.h"

class kest_gui_timer;

class kest_status_display_base : public kest_embedded_window {
public:
    static constexpr int32_t flash_firings = 20;
    static constexpr int32_t flash_period_ms = 200;

    // Created 20 x 20 with no border.
    kest_status_display_base(wxWindow* parent, const wxString& name);
    ~kest_status_display_base() override;

    // DrawEdges flags (1 top, 2 right, 4 bottom, 8 left); set by the main window's layout.
    void set_edge_flags(uint32_t flags) { edge_flags_ = flags; }
    uint32_t edge_flags() const { return edge_flags_; }
    int32_t flash_phase() const { return flash_phase_; }

    // 20 firings of the GUI timer 200 ms apart: white on even firings, black on
    // odd ones, none after the last. A flash started during one starts over.
    void start_flash();

protected:
    void draw_edges(kest_bitmap& bitmap) const { kest_draw_status_edges(bitmap, edge_flags_, flash_phase_); }

private:
    static void on_flash_tick(void* self, kest_gui_timer* timer);

    uint32_t edge_flags_ = 0;
    int32_t flash_phase_ = KEST_FLASH_NONE;
    kest_gui_timer* flash_timer_ = nullptr;
};
