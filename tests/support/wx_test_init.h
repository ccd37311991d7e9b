// Starts the toolkit once in a GUI test process (the test runs under Xvfb)
// and pumps its events for a while so windows get mapped and painted.
#pragma once

#include <wx/app.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>

inline bool wx_test_init() {
    static bool started = [] {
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
