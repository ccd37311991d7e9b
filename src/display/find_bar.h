// The find bar: a small strip over the top right of a text display (the
// main display or a channel tab) with the text to find, "Match case" and
// "Regular expression" switches, and the state of the search ("n of m",
// "No matches", or a bad regular expression's error).
//
// Keys in its field: Enter or F3 goes to the next older match, Shift-Enter
// or Shift-F3 to the next newer one; Escape closes the bar, clears the
// highlights and returns the display to following new text. The search
// itself (kest_scrollback_search) runs a slice per timer tick, so typing
// never waits for a search of the whole scrollback. Closing hands the focus
// to the display, whose window passes it on to where typing goes.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include "display/scrollback_search.h"

class kest_textctrl;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;
class wxKeyEvent;

class kest_find_bar : public wxPanel {
public:
    static constexpr int tick_ms = 30;

    // The display's bar, made on first use; open() shows it with the focus in its field.
    static kest_find_bar* of(kest_textctrl* display);

    void open();
    void close();
    bool is_open() const { return IsShown(); }

    // Enter / Shift-Enter.
    void go(bool older);
    std::string status_text() const;
    const kest_scrollback_search& search() const { return search_; }

private:
    explicit kest_find_bar(kest_textctrl* display);
    ~kest_find_bar() override;

    void restart();
    void place();
    void on_key(wxKeyEvent& event);
    void on_tick(wxTimerEvent& event);
    void search_step();
    void show_state();

    kest_textctrl* display_;
    wxTextCtrl* field_;
    wxCheckBox* match_case_;
    wxCheckBox* regex_;
    wxStaticText* status_;
    wxTimer timer_;
    kest_scrollback_search search_;
    // What was last drawn, to repaint the display only when it changed.
    size_t shown_count_ = 0;
    int64_t shown_current_ = -1;
};
