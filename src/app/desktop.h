// Two small desktop services used across the client: the size of the display
// a window is on, and the text clipboard.
#pragma once

#include <wx/string.h>

class wxWindow;

// The geometry of the display showing the window (the first display when the
// window is null or on none). A width <= 0 becomes 640 and a height <= 0
// becomes 480, logged as errors; the result is then false. Either out pointer may be null.
bool get_display_size(wxWindow* window, int* width, int* height);

// Which of the display's selections: the clipboard (cut, copy and paste), or
// the primary selection (what was last selected with the mouse, pasted with
// the middle button).
enum class kest_selection { clipboard, primary };

// Reads the clipboard's text into destination: 1 when text was read, 0 when
// there was none or the clipboard stayed busy for about 3 seconds (300 tries,
// 10 ms apart). At most 500000 bytes of UTF-8 are taken.
int get_clipboard_data(wxString& destination, kest_selection which = kest_selection::clipboard);
// Places the UTF-8 text (at most 500000 bytes) on the clipboard, with the same retries.
void set_clipboard_data(const char* text, kest_selection which = kest_selection::clipboard);
