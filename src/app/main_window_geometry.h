// The main window's place on the screen: it opens where the player left it on
// a display of the same size (kept in the system configuration, "ormhold.cfg"),
// else centred at its default size, and always wholly inside the display's
// work area.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

struct kest_mw_opening_geometry {
    wxRect rect;             // outer rectangle, screen coordinates
    bool maximized = false;  // maximise once shown
};

// For the display under the pointer (the one the client starts on).
kest_mw_opening_geometry kest_mw_opening_geometry_for(int default_width, int default_height);

// Remembers the window's rectangle for the display it is on; a maximised
// window keeps the rectangle it restores to and only records the flag. An
// iconised window records nothing.
void kest_mw_store_geometry(const wxTopLevelWindow& window);
