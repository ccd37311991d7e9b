#include "app/kest_wx.h"

#include "app/client_boot.h"
#include "app/gl_probe_process.h"
#include "app/gui_timer.h"
#include "app/shutdown_signals.h"
#include "app/toolkit_environment.h"
#include "core/debug_log.h"

namespace {

constexpr int tick_timer_id = 1;
kest_wx* the_application = nullptr;

}  // namespace

wxBEGIN_EVENT_TABLE(kest_wx, wxApp)
    EVT_TIMER(tick_timer_id, kest_wx::on_gui_tick)
wxEND_EVENT_TABLE()

kest_wx::kest_wx() { the_application = this; }

kest_wx::~kest_wx() {
    if (the_application == this) the_application = nullptr;
}

kest_wx* kest_application() { return the_application; }

bool kest_wx::OnInit() {
    restore_toolkit_environment();
    answer_gl_probe_if_asked();  // in the display-probing copy this ends the process
    install_shutdown_signals();
    // The client handles neither idle nor update-UI events; without these
    // modes the toolkit offers both to every window after every tick.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    gui_timer_period = 0;
    gui_timer_running_period = 0;
    // The owner is set before the boot, since the main window's constructor starts the tick.
    tick_timer.SetOwner(this, tick_timer_id);
    kest_gui_timers().set_start_hook(gui_timer_started);
    client_boot();
    if (gui_timer_period > 0 && !tick_timer.IsRunning()) {
        gui_timer_running_period = gui_timer_period;
        tick_timer.Start(gui_timer_period, wxTIMER_CONTINUOUS);
    }
    return true;
}

int kest_wx::OnExit() {
    kest_gui_timers().set_start_hook(nullptr);
    if (debug_level >= 2) debug_printf("--------------------------- PROGRAM EXIT --------------------------\n");
    return 0;
}

void kest_wx::on_gui_tick(wxTimerEvent&) {
    if (gui_timer_period <= 0) {
        gui_timer_running_period = gui_timer_period;
        tick_timer.Stop();
        return;
    }
    kest_gui_timers().tick(gui_timer_period);
    // Nothing to time: no wake-ups until a timer starts again.
    if (!kest_gui_timers().running()) {
        tick_timer.Stop();
        return;
    }
    if (gui_timer_period != gui_timer_running_period) {
        gui_timer_running_period = gui_timer_period;
        tick_timer.Start(gui_timer_period, wxTIMER_CONTINUOUS);
    }
}

void kest_wx::gui_timer_started() {
    kest_wx* app = the_application;
    if (!app || app->gui_timer_period <= 0 || app->tick_timer.IsRunning()) return;
    app->gui_timer_running_period = app->gui_timer_period;
    app->tick_timer.Start(app->gui_timer_period, wxTIMER_CONTINUOUS);
}

void set_gui_timer_period(int32_t period_ms) {
    kest_wx* app = the_application;
    if (!app) return;
    app->gui_timer_period = period_ms;
    if (period_ms == 0) {
        app->gui_timer_running_period = 0;
        app->tick_timer.Stop();
    } else if (period_ms != app->gui_timer_running_period) {
        app->gui_timer_running_period = period_ms;
        app->tick_timer.Start(period_ms, wxTIMER_CONTINUOUS);
    }
}
