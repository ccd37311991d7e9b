/*
 * Keeps a list of the live embedded windows and handles the sizing, painting and tooltip of each.
 * Both public sizing calls go through resize(), which swaps the bitmap, places the window and then
 * calls on_layout(). Painting draws into that same bitmap through render(), so bitmap and window
 * sizes have to change together.
 */
#include "panels/embedded_window.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>

#include "panels/bitmap_image.h"
#include "panels/shared_fonts.h"

namespace {
// Every embedded window alive; windows leave it as they are destroyed, so
// announcements never reach a destroyed window.
std::vector<kest_embedded_window*>& embedded_windows() {
    // Built on first use, so a window can register whatever the order in which static objects are
    // set up.
    static std::vector<kest_embedded_window*> windows;
    return windows;
}
}  // namespace

void kest_for_each_embedded_window(const std::function<void(kest_embedded_window*)>& fn) {
    // A copy, so a callback may create or destroy windows.
    std::vector<kest_embedded_window*> windows = embedded_windows();
    // The copy can hold pointers to windows destroyed by an earlier callback, so each is looked up
    // in the live list before use. Windows created by a callback are not in the copy and get no
    // call.
    for (kest_embedded_window* w : windows)
        if (std::find(embedded_windows().begin(), embedded_windows().end(), w) != embedded_windows().end()) fn(w);
}

kest_embedded_window::kest_embedded_window(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                           const wxSize& size, long style, const wxString& name)
    : bitmap_(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, position, wxSize(bitmap_.width(), bitmap_.height()), style, name);
    Bind(wxEVT_PAINT, &kest_embedded_window::OnPaint, this);
    embedded_windows().push_back(this);
}

kest_embedded_window::~kest_embedded_window() {
    auto& windows = embedded_windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void kest_embedded_window::refresh() { Refresh(false); }

void kest_embedded_window::set_size(int32_t width, int32_t height) { resize(false, 0, 0, width, height); }

void kest_embedded_window::set_position_and_size(int32_t x, int32_t y, int32_t width, int32_t height) {
    resize(true, x, y, width, height);
}

void kest_embedded_window::resize(bool move, int32_t x, int32_t y, int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    bool changed = width != bitmap_.width() || height != bitmap_.height();
    // Replaced before the window is resized and on_layout() runs, so layout code that reads
    // bitmap() already sees the new size.
    if (changed) bitmap_ = kest_bitmap(width, height);
    if (move) SetSize(x, y, width, height);
    else SetSize(width, height);
    // Runs for a plain move too, with false, so subclasses can rely on it after each placement.
    on_layout(changed);
}

void kest_embedded_window::set_tooltip(const wxString& text) {
    tooltip_ = text;
    apply_tooltip();
}

void kest_embedded_window::set_tooltip_allowed(bool allowed) {
    tooltip_allowed_ = allowed;
    apply_tooltip();
}

void kest_embedded_window::apply_tooltip() {
    if (kest_tooltips_enabled() && tooltip_allowed_ && !tooltip_.empty()) SetToolTip(tooltip_);
    else UnsetToolTip();
}

void kest_embedded_window::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);  // validates the paint event also for a hidden window
    if (!IsShown()) return;
    render(bitmap_);
    dc.DrawBitmap(wxBitmap(kest_bitmap_to_image(bitmap_)), 0, 0, false);
}
