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
    // Sizes the frame around a map of this size, at least as wide as its title
    // needs; returns where the map goes in it (centred across any extra width).
    wxPoint fit_map(const wxSize& map_size);

private:
    void OnClose(wxCloseEvent& event);
    std::function<void()> closed_;
};
