// The application object. OnInit boots the client (client_boot) and starts the
// GUI tick: a repeating toolkit timer that runs the GUI timer service every
// gui_timer_period milliseconds (20 once the main window exists) while any
// GUI timer runs, and stops while none does.
#pragma once

#include <cstdint>

#include <wx/app.h>
#include <wx/timer.h>

class kest_wx : public wxApp {
public:
    kest_wx();
    ~kest_wx() override;

    bool OnInit() override;
    int OnExit() override;

    int32_t gui_timer_period = 0;          // milliseconds; 0 stopped. Changed through set_gui_timer_period
    int32_t gui_timer_running_period = 0;  // the period tick_timer was last started with
    wxTimer tick_timer;

private:
    void on_gui_tick(wxTimerEvent& event);
    // A GUI timer started: the tick runs again if it had stopped.
    static void gui_timer_started();
    wxDECLARE_EVENT_TABLE();
};

// The one application object, or null outside the client (tests).
kest_wx* kest_application();

// Sets the GUI tick's period in milliseconds: 0 stops it; a new non-zero period
// restarts the toolkit timer with it; the same period again does nothing.
void set_gui_timer_period(int32_t period_ms);
