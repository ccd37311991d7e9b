// kest_automap_frame: the top-level window "Ormhold Map" that holds the
// automap display while the map is not docked in the main window. Closing it
// hides the map (the close handler turns the automap off).
#pragma once

#include <functional>

#include <wx/frame.h>

class kest_automap_frame : public wxFrame {
public:
    explicit kest_automap_frame(wxWindow* parent);
    void set_close_handler(std::function<void()> handler) { closed_ = std::move(handler); }

private:
    void OnClose(wxCloseEvent& event);
    std::function<void()> closed_;
};
