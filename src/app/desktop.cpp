/*
 * Asks the toolkit for the geometry of the window's display and replaces an unusable width or
 * height with a fixed fallback, so callers get positive sizes even when the result is false.
 */
#include "app/desktop.h"

#include <wx/display.h>

#include "core/debug_log.h"

bool get_display_size(wxWindow* window, int* width, int* height) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    // wxNOT_FOUND is negative and would become a huge index in the cast, so it is swapped for 0
    // first.
    wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    wxRect geometry = display.GetGeometry();
    int w = geometry.GetWidth();
    int h = geometry.GetHeight();
    bool ok = true;
    // Width and height are judged separately: 0 by 900 becomes 640 by 900.
    if (w <= 0) {
        if (debug_level >= 1)
            debug_printf("Error in OnInit(), got bogus screen/display xsize of %d.  Setting to 640.\n", w);
        w = 640;
        ok = false;
    }
    if (h <= 0) {
        if (debug_level >= 1)
            debug_printf("Error in OnInit(), got bogus screen/display ysize of %d.  Setting to 480.\n", h);
        h = 480;
        ok = false;
    }
    if (debug_level >= 2) debug_printf("OnInit(), got screen/display size of %d, %d.\n", w, h);
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}
