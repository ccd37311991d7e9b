// kest_review_view: the screen reader's view of the game text. A read-only,
// multi-line native text control (on GTK a text view, which the
// accessibility bus shows with its text and caret) holding the plain text of
// the last lines the main display completed, named "Game text".
//
// While it has the focus, arriving lines wait (review_lines.h) so the
// reader's place never jumps; they are added when the focus leaves. Lines
// arriving together are added in one change, on the next turn of the event
// loop, not one by one. A prompt still waiting for its line feed is shown
// as the last line, so the player can read what the game asks.
#pragma once

#include <string_view>

#include <wx/textctrl.h>

#include "app/review_lines.h"
#include "display/ansi_display_model.h"

class kest_review_view : public wxTextCtrl, public kest_line_observer {
public:
    static constexpr const char* accessible_name = "Game text";

    kest_review_view(wxWindow* parent, size_t max_lines);

    void line_completed(std::string_view plain_line) override;
    // The display's open line (a prompt without its line feed yet), shown last.
    void show_open_line(std::string_view plain_text);
    // Empties the view (the scrollback was cleared).
    void clear_lines();

    const kest_review_lines& lines() const { return lines_; }

private:
    void schedule_update();
    void update();
    void on_focus(wxFocusEvent& event);

    kest_review_lines lines_;
    bool update_scheduled_ = false;
};
