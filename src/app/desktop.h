// The size of the display a window is on. The text clipboard and the primary
// selection are in display/clipboard.h.
#pragma once

class wxWindow;

// The geometry of the display showing the window (the first display when the
// window is null or on none). A width <= 0 becomes 640 and a height <= 0
// becomes 480, logged as errors; the result is then false. Either out pointer may be null.
bool get_display_size(wxWindow* window, int* width, int* height);
