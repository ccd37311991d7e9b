// Starts the toolkit once in a GUI test process (the test runs under Xvfb)
// and pumps its events for a while so windows get mapped and painted.
#pragma once

#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "support/wait_for.h"

inline bool wx_test_init() {
    static bool started = [] {
        // A main window starts the soundpack updater: it asks loopback, where
        // nothing listens, unless the test set its own soundpack server.
        setenv("ORMHOLD_SOUNDPACK_HOST", "127.0.0.1", 0);
        setenv("ORMHOLD_SOUNDPACK_PORT", "1", 0);
        static int argc = 1;
        static char name[] = "ormhold_gui_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

// Handles pending events for at least the given time (longer in a sanitized
// build), and once more when it is up: a timer due within the time has fired
// however late this thread was woken. Use it only where nothing can be waited
// for; otherwise wait with wx_test_pump_until.
inline void wx_test_pump(int milliseconds) {
    wxLongLong end = wxGetLocalTimeMillis() + milliseconds * client_test::wait_scale;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    wxTheApp->Yield(true);
}

// Handles events until the check holds or the time is up; the last word is
// the check's. The limit only says when to give up: keep it generous.
template <typename check_fn>
bool wx_test_pump_until(check_fn check, int limit_milliseconds = 10000) {
    wxLongLong end = wxGetLocalTimeMillis() + limit_milliseconds * client_test::wait_scale;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        if (check()) return true;
        wxMilliSleep(10);
    }
    wxTheApp->Yield(true);
    return check();
}
