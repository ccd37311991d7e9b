// What a screen reader reads for a window: its accessible name and a
// description. On GTK the toolkit sets neither from the window's own name,
// so they are set on the native widget's accessibility (ATK) object, which
// the desktop's accessibility bus (AT-SPI) shows to the reader.
//
// Setting the same text again does nothing, so a panel may call this on
// every change of its state without making the reader announce anything.
#pragma once

#include <wx/string.h>

class wxWindow;

void kest_set_accessible_name(wxWindow* window, const wxString& name);
void kest_set_accessible_description(wxWindow* window, const wxString& description);
