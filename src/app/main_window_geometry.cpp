/*
 * Works out where the main window opens and records where it was left. Both directions look up the
 * stored entry by the display's full pixel size, whereas fitting and centring use the smaller work
 * area. No state is kept here between calls; the system configuration holds it.
 */
#include "app/main_window_geometry.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/window_placement.h"
#include "config/system_config.h"
#include "core/debug_log.h"

namespace {

kest_window_rect to_rect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }
wxRect to_wx(const kest_window_rect& r) { return wxRect(r.x, r.y, r.width, r.height); }

// wxNOT_FOUND is negative and would turn into a huge index when cast, so the first display stands
// in for it.
wxDisplay display_at(int index) { return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)); }

}  // namespace

kest_mw_opening_geometry kest_mw_opening_geometry_for(int default_width, int default_height) {
    wxDisplay display = display_at(wxDisplay::GetFromPoint(wxGetMousePosition()));
    wxRect screen = display.GetGeometry();
    kest_window_rect work = to_rect(display.GetClientArea());
    // An empty work area would leave nothing to fit into, so the whole screen is used instead.
    if (work.width <= 0 || work.height <= 0) work = to_rect(screen);
    kest_mw_opening_geometry out;
    const kest_window_geometry* stored =
        client_system_config().find_window_geometry(screen.GetWidth(), screen.GetHeight());
    if (stored) {
        out.rect = to_wx(kest_fit_window_into({stored->x, stored->y, stored->width, stored->height}, work));
        out.maximized = stored->maximized != 0;
    } else {
        out.rect = to_wx(kest_centre_window_in(default_width, default_height, work));
    }
    if (debug_level >= 2)
        debug_printf("kest_mw - opening at %d, %d, size %d x %d on a %d x %d display%s.\n", out.rect.x, out.rect.y,
                     out.rect.width, out.rect.height, screen.GetWidth(), screen.GetHeight(),
                     stored ? " (stored)" : "");
    return out;
}

void kest_mw_store_geometry(const wxTopLevelWindow& window) {
    if (window.IsIconized() || !window.IsShown()) return;
    wxRect screen = display_at(wxDisplay::GetFromWindow(&window)).GetGeometry();
    kest_client_system_config& config = client_system_config();
    kest_window_geometry geometry;
    // Starting from the stored entry is what lets a maximised window keep its earlier rectangle
    // below.
    if (const kest_window_geometry* stored = config.find_window_geometry(screen.GetWidth(), screen.GetHeight()))
        geometry = *stored;
    geometry.display_width = screen.GetWidth();
    geometry.display_height = screen.GetHeight();
    geometry.maximized = window.IsMaximized() ? 1 : 0;
    // A maximised window without a stored width records its present rectangle, so the entry still
    // has a size.
    if (!geometry.maximized || geometry.width <= 0) {
        wxRect rect = window.GetRect();
        geometry.x = rect.x;
        geometry.y = rect.y;
        geometry.width = rect.width;
        geometry.height = rect.height;
    }
    config.set_window_geometry(geometry);
}
