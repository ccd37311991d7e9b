/*
 * Adds two native text views to the main window, moves the focus between them and the command
 * line, and keeps the panels' accessible names and descriptions current. Layout code hands in a
 * panel's place; the lower share goes to the native view and the rest is returned for the panel.
 * The review view is fed line by line as an observer of the main display, while the channel view
 * is a snapshot taken when F6 reaches it. tick() drives the regular refresh, so state changes
 * reach the descriptions with a short delay.
 */
#include "app/screen_reader_views.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "app/accessible_names.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/panel_texts.h"
#include "app/review_view.h"
#include "automap/automap_display.h"
#include "config/system_config.h"
#include "core/debug_log.h"
#include "display/channel_window.h"
#include "panels/direction_buttons.h"
#include "panels/group_display.h"
#include "panels/image_button.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"

namespace {

// A window counts as inside itself. A null window, as when nothing has the focus, gives false.
bool is_inside(const wxWindow* window, const wxWindow* ancestor) {
    for (; window; window = window->GetParent()) {
        if (window == ancestor) return true;
    }
    return false;
}

// Buttons are drawn by the client: each gets its label as its name, wherever it sits.
void name_buttons(wxWindow* window) {
    // The walk goes into every child, buttons included, so nested panels are covered. A button
    // with an empty label keeps whatever name it had.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* button = dynamic_cast<kest_button*>(child); button && !button->label().empty()) {
            kest_set_accessible_name(button, wxString::FromUTF8(button->label()));
        }
        name_buttons(child);
    }
}

// wxString::FromUTF8() returns an empty string for invalid input, so empty output from non-empty
// input marks text that is not UTF-8. A lone byte E9 fails that way and becomes é through Latin-1.
wxString from_game_text(const std::string& text) {
    wxString converted = wxString::FromUTF8(text);
    // The game's 8-bit text that is not UTF-8 is Latin-1.
    return converted.empty() && !text.empty() ? wxString(text.c_str(), wxConvISO8859_1) : converted;
}

}  // namespace

void kest_split_place(const kest_mw_placement& whole, int32_t lower_percent, kest_mw_placement& upper,
                      kest_mw_placement& lower) {
    // A height of 500 at 60 percent gives lower 300 and upper 200, with lower starting 200 below
    // the top. The lower height is rounded down and the upper takes the remainder, so no pixel row
    // is lost between them. Both are kept at 1 or more, so at height 1 they share the same row.
    int32_t lower_height = std::max(whole.height * lower_percent / 100, 1);
    // Copying the whole place first carries x, width and the placed flag over to both parts.
    upper = whole;
    upper.height = std::max(whole.height - lower_height, 1);
    lower = whole;
    lower.y = whole.y + whole.height - lower_height;
    lower.height = lower_height;
}

kest_screen_reader_views::kest_screen_reader_views(kest_mw& mw) : mw_(mw) {
    review_ = new kest_review_view(&mw, static_cast<size_t>(client_system_config().review_view_lines));
    mw.main_display->add_line_observer(review_);
    // The main window is the parent and deletes this control with its other children, which is why
    // the destructor has no delete for it.
    channel_view_ = new wxTextCtrl(&mw, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL, wxDefaultValidator,
                                   channel_view_name);
    kest_set_accessible_name(channel_view_, channel_view_name);
    // Stays hidden until place_channel_view() gets a place for the channel window.
    channel_view_->Hide();
    mw.Bind(wxEVT_CHAR_HOOK, &kest_screen_reader_views::on_char_hook, this);
    describe_panels();
}

kest_screen_reader_views::~kest_screen_reader_views() {
    mw_.Unbind(wxEVT_CHAR_HOOK, &kest_screen_reader_views::on_char_hook, this);
    // Undoes the constructor's registration, so the display does not go on reporting lines to a
    // view whose owner is gone. The display itself may already be null here.
    if (mw_.main_display) mw_.main_display->remove_line_observer(review_);
}

// The caller must give the returned upper part to the display; using the whole place would put it
// over the review view.
kest_mw_placement kest_screen_reader_views::place_review_view(const kest_mw_placement& main_display) {
    kest_mw_placement upper, lower;
    kest_split_place(main_display, view_share_percent, upper, lower);
    review_->SetSize(lower.x, lower.y, lower.width, lower.height);
    return upper;
}

kest_mw_placement kest_screen_reader_views::place_channel_view(const kest_mw_placement& channel_window) {
    if (!channel_window.placed) {
        // The focus moves away before the view is hidden, so that keys typed next still reach the
        // command line.
        if (channel_view_->HasFocus()) mw_.input_window->SetFocus();
        channel_view_->Hide();
        return channel_window;
    }
    kest_mw_placement upper, lower;
    kest_split_place(channel_window, view_share_percent, upper, lower);
    channel_view_->SetSize(lower.x, lower.y, lower.width, lower.height);
    channel_view_->Show();
    return upper;
}

// F6 is taken here, before the focused window sees it, so it works in every
// native view; elsewhere in the client F6 sends f06 to the server.
void kest_screen_reader_views::on_char_hook(wxKeyEvent& event) {
    // Returning without Skip() consumes the key. Combinations such as Shift+F6 and all other keys
    // are skipped, which lets them go on to the focused window.
    if (event.GetKeyCode() == WXK_F6 && !event.HasAnyModifiers()) {
        cycle_focus();
        return;
    }
    event.Skip();
}

kest_focus_stop kest_screen_reader_views::focus_stop() const {
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus == review_) return kest_focus_stop::game_text;
    if (focus == channel_view_) return kest_focus_stop::channel_text;
    // The ancestors are searched because the focus may be on a child of the input window. With no
    // input window the search ends in false and the answer is elsewhere.
    if (is_inside(focus, mw_.input_window)) return kest_focus_stop::command_line;
    return kest_focus_stop::elsewhere;
}

void kest_screen_reader_views::cycle_focus() {
    // The channel view is a stop only while it is shown, so the focus is not sent to a hidden
    // control.
    switch (kest_next_focus_stop(focus_stop(), channel_view_->IsShown())) {
    case kest_focus_stop::game_text:
        review_->SetFocus();
        break;
    case kest_focus_stop::channel_text:
        // Filled before it gets the focus, so the reader meets the current text. Later channel
        // lines appear only when F6 comes here again.
        fill_channel_view();
        channel_view_->SetFocus();
        break;
    case kest_focus_stop::command_line:
    case kest_focus_stop::elsewhere:
        if (mw_.input_window) mw_.input_window->SetFocus();
        break;
    }
}

// The selected tab's text as the player would save it, read through a memory file.
void kest_screen_reader_views::fill_channel_view() {
    // Without a channel window, a selected tab or its display, the text stays empty and the view
    // is emptied too.
    kest_channel_window_panel* panel = mw_.channel_window ? mw_.channel_window->current_channel() : nullptr;
    std::string text;
    if (panel && panel->display()) {
        char* buffer = nullptr;
        size_t size = 0;
        if (FILE* memory = open_memstream(&buffer, &size)) {
            panel->display()->write_plain_log(memory);
            // buffer and size are valid only once the stream is flushed or closed, so the text is
            // copied after fclose().
            std::fclose(memory);
            if (buffer) text.assign(buffer, size);
        }
        // The memory stream's buffer belongs to the caller. If the stream could not be opened,
        // buffer is still null and free() does nothing.
        std::free(buffer);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // ChangeValue() replaces the text without sending a text event, unlike SetValue().
    channel_view_->ChangeValue(from_game_text(text));
    // With the trailing line ends removed above, the caret lands on the newest line of text and
    // not on an empty line after it.
    channel_view_->SetInsertionPointEnd();
}

void kest_screen_reader_views::clear() {
    review_->clear_lines();
    channel_view_->Clear();
}

void kest_screen_reader_views::tick() {
    // The unfinished line is passed on at every tick, since observers are told only of completed
    // lines.
    review_->show_open_line(mw_.main_display->model().open_line());
    // Calls 1 to 9 stop here; the 10th resets the counter and describes the panels.
    if (++ticks_ < describe_period_ticks) return;
    ticks_ = 0;
    describe_panels();
}

// Names are set again on each pass, not just once, so panels, tabs and buttons created after the
// constructor get theirs too. Optional panels are tested for null.
void kest_screen_reader_views::describe_panels() {
    kest_set_accessible_name(mw_.main_display, "Coloured game text");
    if (kest_status_display* vitals = mw_.status_display) {
        kest_set_accessible_name(vitals, "Vitals");
        const kest_vital_bars& bars = vitals->model();
        kest_set_accessible_description(vitals, wxString::FromUTF8(kest_vitals_text(bars) + ". " + kest_enemy_text(bars) +
                                                                   ". " + kest_experience_text(bars)));
    }
    if (kest_status_bar* bar = mw_.status_bar) {
        kest_set_accessible_name(bar, "Status");
        kest_set_accessible_description(bar, from_game_text(kest_status_bar_text(bar->model())));
        if (kest_sky_bar* sky = bar->sky_bar()) {
            kest_set_accessible_name(sky, "Sky");
            const kest_sky_picture& picture = sky->picture();
            // A sky without data gets an empty description, which also removes an earlier one.
            kest_set_accessible_description(sky, picture.has_data() ? wxString::FromUTF8(picture.tooltip()) : "");
        }
    }
    if (kest_group_display* group = mw_.group_display) {
        kest_set_accessible_name(group, "Group");
        kest_set_accessible_description(group, from_game_text(kest_group_text(group->members().members())));
    }
    if (mw_.automap_display) kest_set_accessible_name(mw_.automap_display, "Map");
    if (kest_channel_window* channels = mw_.channel_window.get()) {
        // Each tab by its channel's name; the selected one says so.
        const kest_channel_window_panel* selected = channels->current_channel();
        // A local copy, so putting the all-channels panel in front does not change the channel
        // window's own list.
        std::vector<kest_channel_window_panel*> panels = channels->channels();
        if (channels->all_panel()) panels.insert(panels.begin(), channels->all_panel());
        for (const kest_channel_window_panel* panel : panels) {
            if (!panel->tab_button()) continue;
            kest_set_accessible_name(panel->tab_button(), "Channel tab " + from_game_text(panel->name));
            kest_set_accessible_description(panel->tab_button(), panel == selected ? "selected" : "");
        }
    }
    name_buttons(&mw_);
    if (kest_direction_buttons* directions = mw_.direction_buttons.get()) {
        // A lit direction is an exit of the room.
        for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
            if (kest_command_button* button = directions->button(i))
                kest_set_accessible_description(button, button->lit() ? "exit" : "no exit");
        }
    }
}
