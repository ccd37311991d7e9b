// A stand-in main window until the real one (kest_mw) exists: a plain frame
// titled "Ormhold" that drives the main loop from its 20 ms timer and runs the
// shutdown countdown. Temporary; keep it small.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "app/shutdown_countdown.h"

class kest_placeholder_frame : public wxFrame {
public:
    kest_placeholder_frame();

    // Every exit path ends here: starts the 20-tick shutdown countdown.
    void system_shutdown_handler();

private:
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxTimer main_loop_timer;
    kest_shutdown_countdown shutdown_countdown;
    bool constructor_finished = false;
    wxBitmap logo;
};
