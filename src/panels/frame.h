// kest_frame: the top-level frame of the main window and the popup windows.
// Its window name is "kest frame " followed by its title; it carries no icon
// of its own, and it tells its subclass about every size change.
#pragma once

#include <wx/frame.h>

class kest_frame : public wxFrame {
public:
    // parent: the frame floats on it (popup windows); null for the main window.
    kest_frame(const wxString& title, const wxPoint& position, const wxSize& size,
               long style = wxDEFAULT_FRAME_STYLE, wxWindow* parent = nullptr);
    virtual void notify_of_resize() = 0;

private:
    void on_size_event(wxSizeEvent& event);
};
