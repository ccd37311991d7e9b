// kest_embedded_window: the base of every self-drawn window. It owns an
// off-screen kest_bitmap of its client size; on paint it asks render() to draw
// the whole content into it and copies it to the screen unchanged, without
// erasing first (no flicker). Subclasses never draw on the screen directly.
//
// Size events are not bound here: owners place embedded windows through
// set_size / set_position_and_size, which keep the bitmap the window's size.
#pragma once

#include <functional>

#include <wx/window.h>

#include "draw/bitmap.h"

class kest_embedded_window : public wxWindow {
public:
    // A width or height below 1 counts as 1. Joins the process-wide set that
    // font, theme and tooltip changes are announced to.
    kest_embedded_window(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                         long style = 0, const wxString& name = wxPanelNameStr);
    ~kest_embedded_window() override;

    // Place children and recompute cached geometry after a size change or a forced relayout.
    virtual void on_layout(bool size_changed) = 0;
    // Draw the whole window content into the bitmap (the window's client size).
    virtual void render(kest_bitmap& bitmap) = 0;
    virtual void on_button_font_changed() {}
    virtual void on_button_theme_changed() {}
    virtual void on_text_font_changed() {}
    // Resize keeping the position (at least 1 x 1), then on_layout(whether the size changed).
    virtual void set_size(int32_t width, int32_t height);
    virtual void set_position_and_size(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void relayout() { on_layout(true); }

    // Repaint the whole window (without erasing the background).
    void refresh();
    // Stores the text (empty removes it) and shows it as the tooltip when
    // tooltips are switched on and this window allows them.
    void set_tooltip(const wxString& text);
    void set_tooltip_allowed(bool allowed);
    const wxString& tooltip_text() const { return tooltip_; }
    // Re-applies the stored tooltip under the current switch.
    void apply_tooltip();

    kest_bitmap& bitmap() { return bitmap_; }

private:
    void resize(bool move, int32_t x, int32_t y, int32_t width, int32_t height);
    void OnPaint(wxPaintEvent& event);

    kest_bitmap bitmap_;
    wxString tooltip_;
    bool tooltip_allowed_ = true;
};

// Calls fn for every embedded window that exists now.
void kest_for_each_embedded_window(const std::function<void(kest_embedded_window*)>& fn);
