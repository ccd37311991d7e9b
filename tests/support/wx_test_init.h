// Starts the toolkit once in a GUI test process (the test runs under Xvfb)
// and pumps its events for a while so windows get mapped and painted.
#pragma once

#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>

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

// Handles pending events for about the given time.
inline void wx_test_pump(int milliseconds) {
    wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}
