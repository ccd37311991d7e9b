// kest_screen_reader_views: what screen reader mode adds to the main window.
// The main window makes one in screen reader mode only; sighted players
// never see any of it.
//
// - The review view of the game text ("Game text", review_view.h), told of
//   every line the main display completes. It takes the lower part of the
//   main display's place; the display keeps the upper part, with its
//   colours and corner panels, for anyone looking on.
// - The channel view ("Channel text"): the selected channel tab's text as
//   plain text, filled when F6 moves the focus there, in the lower part of
//   the channel window's place while that window is shown.
// - F6, anywhere in the main window, moves the focus: command line, review
//   view, channel view (when shown), command line (focus_cycle.h).
// - Every panel gets an accessible name, and its state as its accessible
//   description, refreshed on the main loop's tick (panel_texts.h).
#pragma once

#include <wx/event.h>

#include "app/focus_cycle.h"
#include "app/main_window_layout.h"

class kest_mw;
class kest_review_view;
class wxTextCtrl;

class kest_screen_reader_views {
public:
    static constexpr const char* channel_view_name = "Channel text";
    // Percent of the main display's (and channel window's) height the native view takes.
    static constexpr int32_t view_share_percent = 60;
    // Main loop ticks (20 ms) between refreshes of the panels' descriptions.
    static constexpr int32_t describe_period_ticks = 10;

    explicit kest_screen_reader_views(kest_mw& mw);
    ~kest_screen_reader_views();
    kest_screen_reader_views(const kest_screen_reader_views&) = delete;
    kest_screen_reader_views& operator=(const kest_screen_reader_views&) = delete;

    // Places the review view in the lower part of the main display's place
    // and returns what is left for the display.
    kest_mw_placement place_review_view(const kest_mw_placement& main_display);
    // The channel window's place for this layout; not placed: it is hidden.
    kest_mw_placement place_channel_view(const kest_mw_placement& channel_window);

    void cycle_focus();
    // The scrollback was cleared.
    void clear();
    // Called on every main loop tick.
    void tick();

    kest_review_view* review_view() const { return review_; }

private:
    void on_char_hook(wxKeyEvent& event);
    kest_focus_stop focus_stop() const;
    void fill_channel_view();
    void describe_panels();

    kest_mw& mw_;
    kest_review_view* review_ = nullptr;
    wxTextCtrl* channel_view_ = nullptr;
    int32_t ticks_ = 0;
};

// The lower share (percent) of a place for a native view; upper gets the rest.
void kest_split_place(const kest_mw_placement& whole, int32_t lower_percent, kest_mw_placement& upper,
                      kest_mw_placement& lower);
