#include "automap/automap_frame.h"

kest_automap_frame::kest_automap_frame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Ormhold Map", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)) {
    SetBackgroundColour(*wxBLACK);
    Bind(wxEVT_CLOSE_WINDOW, &kest_automap_frame::OnClose, this);
}

// The frame lives as long as the main window: closing only hides it.
void kest_automap_frame::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    Hide();
    if (closed_) closed_();
}
