// How wide a small top-level window (a dialog, the floating map) must be for
// the window manager to show its whole title instead of cutting it.
#pragma once

#include <wx/string.h>

class wxWindow;

// Pixels: the title in a bold system font plus room for the title bar's
// buttons. The window manager draws the bar itself, so this errs on the wide side.
int kest_title_bar_width(const wxWindow& window, const wxString& title);
