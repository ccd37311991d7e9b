/*
 * Runs an incremental text search over a display's scrollback and keeps a small panel on top of
 * that display in step with it. An edit or a switch restarts the search, a timer then feeds it the
 * display's text slice by slice, and show_state() carries the outcome to the status line and the
 * highlights. The display is given a pointer to search_ while the bar is open, so close() has to
 * take it back.
 */
#include "display/find_bar.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/debug_log.h"
#include "display/textctrl.h"

namespace {
constexpr int bar_width = 460;
constexpr int bar_margin = 4;
// Set as the window name in the constructor and looked up by of(); the two must agree, or a second
// bar would be made on every call.
const char* const bar_name = "findBar";
}  // namespace

// The new bar becomes a child window of the display, which owns and destroys it; callers must not
// delete the pointer. A null display gives null.
kest_find_bar* kest_find_bar::of(kest_textctrl* display) {
    if (!display) return nullptr;
    if (auto* bar = dynamic_cast<kest_find_bar*>(display->FindWindow(bar_name))) return bar;
    return new kest_find_bar(display);
}

kest_find_bar::kest_find_bar(kest_textctrl* display)
    : wxPanel(display, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL, bar_name),
      display_(display), timer_(this) {
    // wxTE_PROCESS_ENTER: Enter comes to on_key instead of moving on to a default button.
    field_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(180, -1), wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "findText");
    match_case_ = new wxCheckBox(this, wxID_ANY, "Match case", wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "findMatchCase");
    regex_ = new wxCheckBox(this, wxID_ANY, "Regular expression", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "findRegex");
    // Without wxST_NO_AUTORESIZE the label would resize itself to fit each new status text.
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(bar_width - 16, -1),
                               wxST_NO_AUTORESIZE, "findStatus");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    row->Add(match_case_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    row->Add(regex_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    SetSizer(column);
    // Its own colours: the display's black and grey would make the labels look disabled.
    SetBackgroundColour(wxColour(40, 40, 48));
    for (wxWindow* label : {static_cast<wxWindow*>(match_case_), static_cast<wxWindow*>(regex_),
                            static_cast<wxWindow*>(status_)})
        label->SetForegroundColour(*wxWHITE);

    field_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { restart(); });
    field_->Bind(wxEVT_KEY_DOWN, &kest_find_bar::on_key, this);
    // A switch changes the search, not the text: typing goes on at the field's end.
    auto switched = [this](wxCommandEvent&) {
        restart();
        field_->SetFocus();
        field_->SetInsertionPointEnd();
    };
    match_case_->Bind(wxEVT_CHECKBOX, switched);
    regex_->Bind(wxEVT_CHECKBOX, switched);
    Bind(wxEVT_TIMER, &kest_find_bar::on_tick, this, timer_.GetId());
    // Skip() lets the display's own size handling run too. The handler is never unbound, which
    // relies on the bar living as long as its display.
    display_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (IsShown()) place();
    });
    Hide();
}

// Only ever destroyed with its display, whose model (and its pointer to the search) goes too.
kest_find_bar::~kest_find_bar() { timer_.Stop(); }

// Keeps the bar in the top right corner, left of a visible scroll bar. With a client width of 800,
// a scroll bar and a best width below 460, the right edge is 800 - 20 - 4 = 776 and x is 316. At
// 300 without a scroll bar the width shrinks to 260 and x is 36.
void kest_find_bar::place() {
    wxSize best = GetBestSize();
    int width = std::min(std::max(best.GetWidth(), bar_width), std::max(display_->GetClientSize().GetWidth() - 40, 1));
    int right = display_->GetClientSize().GetWidth() - (display_->scrollbar_visible() ? 20 : 0) - bar_margin;
    SetSize(std::max(right - width, 0), bar_margin, width, best.GetHeight());
    Raise();
}

// The field keeps its text while the bar is hidden, so reopening searches for it again from the
// current view. On a bar already shown only the focus and selection change, and the search keeps
// its place.
void kest_find_bar::open() {
    if (!IsShown()) {
        Show();
        place();
        restart();
    }
    field_->SetFocus();
    field_->SelectAll();
}

void kest_find_bar::close() {
    // Without this return, closing a hidden bar would still scroll the display to its end and take
    // the focus.
    if (!IsShown()) return;
    timer_.Stop();
    search_.stop();
    display_->set_find_highlights(nullptr);
    Hide();
    display_->scroll_to_end();
    display_->refresh();
    display_->SetFocus();
    if (debug_level >= 2) debug_printf("find bar: closed\n");
}

// The field's text as the scrollback's bytes (Latin-1); characters beyond it become "?" and so match nothing.
void kest_find_bar::restart() {
    wxString typed = field_->GetValue();
    wxCharBuffer bytes = typed.mb_str(wxConvISO8859_1);
    std::string pattern = bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string(typed.size(), '?');
    kest_find_options options;
    options.match_case = match_case_->GetValue();
    options.regex = regex_->GetValue();
    if (pattern.empty()) {
        search_.stop();
    } else {
        // Starting at the end of the visible text lets the search begin where the player is
        // looking.
        search_.start(std::make_unique<kest_find_matcher>(pattern, options), display_->view_end_position());
    }
    display_->set_find_highlights(&search_);
    // Back to the values for "nothing drawn": a new search that happens to reach the same count
    // and index as the last one must still repaint, since its matches lie elsewhere.
    shown_count_ = 0;
    shown_current_ = -1;
    // The first slice runs at once instead of waiting for a tick.
    search_step();
    // A running timer is left alone, because starting it again on each keystroke would push the
    // next tick back. It goes on after the search has caught up, so that text arriving later is
    // searched too, and stops in close().
    if (!timer_.IsRunning()) timer_.Start(tick_ms);
}

void kest_find_bar::go(bool older) {
    if (!search_.step(older)) return;
    display_->scroll_to_text(search_.current_match().begin);
    show_state();
}

std::string kest_find_bar::status_text() const { return status_->GetLabel().utf8_string(); }

void kest_find_bar::on_key(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F3:
        // Returning without Skip() keeps the key from the text field; other keys need the Skip()
        // below, or nothing could be typed.
        go(!event.ShiftDown());
        return;
    case WXK_ESCAPE:
        close();
        return;
    default:
        event.Skip();
    }
}

void kest_find_bar::on_tick(wxTimerEvent&) { search_step(); }

// One slice of the search, and text that arrived since; the first match
// found near where the player was looking is brought into view.
void kest_find_bar::search_step() {
    if (search_.active()) {
        search_.run(display_->text_store());
        // Scrolling depends on this report and not on there being a match, so other ticks leave
        // the view where the player has moved it.
        if (search_.take_current_chosen()) display_->scroll_to_text(search_.current_match().begin);
    }
    show_state();
}

void kest_find_bar::show_state() {
    std::string text = search_.status();  // a regular expression's error quotes the pattern's Latin-1 bytes
    wxString status(text.data(), wxConvISO8859_1, text.size());
    if (status_->GetLabel() != status) {
        status_->SetLabel(status);
        if (debug_level >= 2) debug_printf("find bar: '%s'\n", text.c_str());
    }
    int64_t current = search_.current_index();
    // This runs on every tick, so the display repaints only when the count or the current match
    // differs from what was last drawn.
    if (search_.matches().size() != shown_count_ || current != shown_current_) {
        shown_count_ = search_.matches().size();
        shown_current_ = current;
        display_->refresh();
    }
}
