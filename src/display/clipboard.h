// The desktop's text selections: the clipboard (cut, copy and paste) and the
// primary selection (what was last selected with the mouse, pasted with the
// middle button). Text goes in and comes out as UTF-8.
#pragma once

#include <wx/string.h>

enum class kest_selection { clipboard, primary };

// Reads the selection's text into destination: 1 when text was read, 0 when
// there was none or the clipboard stayed busy for about 3 seconds (300 tries,
// 10 ms apart). At most 500000 bytes of UTF-8 are taken.
int get_clipboard_data(wxString& destination, kest_selection which = kest_selection::clipboard);
// Places the UTF-8 text (at most 500000 bytes, cut between characters) on the
// selection, with the same retries.
void set_clipboard_data(const char* text, kest_selection which = kest_selection::clipboard);
