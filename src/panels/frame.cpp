#include "panels/frame.h"

kest_frame::kest_frame(const wxString& title, const wxPoint& position, const wxSize& size, long style,
                       wxWindow* parent)
    : wxFrame(parent, wxID_ANY, title, position, size, style, "kest frame " + title) {
    Bind(wxEVT_SIZE, &kest_frame::on_size_event, this);
}

// Not skipped: the frame places its children itself.
void kest_frame::on_size_event(wxSizeEvent&) { notify_of_resize(); }
