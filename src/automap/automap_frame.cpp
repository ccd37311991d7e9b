#include "automap/automap_frame.h"

#include <algorithm>

#include "panels/title_room.h"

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

wxPoint kest_automap_frame::fit_map(const wxSize& map_size) {
    int title_width = kest_title_bar_width(*this, GetTitle());
    // The title bar belongs to the frame's outer width; the map to its client area.
    int frame_extra = std::max(GetSize().GetWidth() - GetClientSize().GetWidth(), 0);
    int width = std::max(map_size.GetWidth(), title_width - frame_extra);
    SetClientSize(wxSize(width, map_size.GetHeight()));
    return wxPoint((width - map_size.GetWidth()) / 2, 0);
}
