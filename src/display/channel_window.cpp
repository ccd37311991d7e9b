/*
 * Shows channel messages in tabs, one for each channel and one that combines them. Text enters
 * through display_tilde_text, which finds or creates the panels, writes to the channel's display
 * and then to the combined one, and marks tabs that are not selected as unseen. The window keeps
 * its own pointers to the panels beside the base class's tab set, so both have to change together.
 * A placeholder panel stands in while no tab is selected.
 */
#include "display/channel_window.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/words.h"

namespace {

const char* const placeholder_text = " \n(Tabbed channel window - messages from other players will appear here.)\n";
const char* const placeholder_display_tip =
    "There are no channels to display yet. When\nthere are, they will be displayed here.";
const char* const placeholder_tab_tip =
    "There are no channels to display yet. When there are,\nuse the buttons here to switch between channels.";
const char* const all_tip = "Display of all channels combined.";

// Names are cut the same way when stored and when looked up, so two names that agree up to the cut
// share one channel.
std::string cut_name(const std::string& name) { return std::string(utf8_prefix(name, kest_tab_entry::max_name)); }

}  // namespace

// ---- display ----

kest_channel_display::kest_channel_display(wxWindow* parent, kest_channel_window_panel& panel)
    : kest_ansi_display(parent, wxID_ANY, wxSize(20, 20)), panel_(panel) {
    set_border(true, true);
}

void kest_channel_display::render(kest_bitmap& bitmap) {
    kest_ansi_display::render(bitmap);
    // While the scroll-lock border shows, it is opened under the tab so the tab joins the text.
    if (is_following()) return;
    kest_tabbed_window_tab_button* tab = panel_.tab_button();
    if (!tab || !GetParent()) return;
    // Converts the tab's position to the display's own coordinates. With the tab at x 50 and 60
    // wide, the parent at 4 and the display at 2, left is 44 and right is 103, so the rectangle
    // below gets the x values 45 and 101.
    int32_t left = tab->GetRect().GetLeft() - GetParent()->GetPosition().x - GetPosition().x;
    int32_t right = left + tab->GetRect().GetWidth() - 1;
    // The limits keep the strip inside the bitmap when the tab reaches past either edge of the
    // display.
    bitmap.DrawFilledRectangle(std::max(left + 1, 0), 0, std::min(right - 2, bitmap.width() - 1), 1,
                               kest_rgb(0, 0, 0));
}

void kest_channel_display::handle_url_click(const char* url) {
    // The cast holds only while these panels are created with a kest_channel_window as their
    // owner.
    const auto& window = static_cast<const kest_channel_window&>(panel_.owner());
    if (window.get_link_handler()) window.get_link_handler()(url);
    else kest_ansi_display::handle_url_click(url);
}

// ---- panel ----

kest_channel_window_panel::kest_channel_window_panel(kest_tabbed_window& owner, wxWindow* content_parent,
                                                     const std::string& label, const std::string& channel,
                                                     bool is_all)
    : kest_tabbed_window_single_panel(owner, label),
      display_(new kest_channel_display(content_parent, *this)),
      channel_(cut_name(channel)),
      is_all_(is_all) {
    display_->Hide();
}

// The display is a child window of content_parent, not of the panel, so deleting the panel would
// not remove it without this call.
kest_channel_window_panel::~kest_channel_window_panel() { display_->Destroy(); }

void kest_channel_window_panel::set_content_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    display_->set_position_and_size(x, y, width, height);
}

void kest_channel_window_panel::show_content(bool flag) {
    kest_tabbed_window_single_panel::show_content(flag);
    // A repeated call with the same flag stops here and causes no redraw.
    if (display_->IsShown() == flag) return;
    display_->Show(flag);
    if (flag) {
        // Text can arrive while the display is hidden, so the scroll bar and picture are brought
        // up to date as it appears.
        display_->update_scroll_bar_if_dirty();
        display_->refresh();
    }
}

// ---- window ----

kest_channel_window::kest_channel_window(wxWindow* parent) : kest_tabbed_window(parent) {
    auto* placeholder = new kest_channel_window_panel(*this, panel_parent(), "(no channel)", "", false);
    kest_channel_display* display = placeholder->display();
    display->display_tilde_text(placeholder_text, static_cast<int32_t>(strlen(placeholder_text)));
    display->set_tooltip(placeholder_display_tip);
    placeholder->tab_button()->set_tooltip(placeholder_tab_tip);
    set_placeholder(placeholder);
    set_shown(false);
}

kest_channel_window::~kest_channel_window() {
    // Only forgets the pointers; no panel is deleted by these lines.
    all_ = nullptr;
    channels_.clear();
}

kest_channel_window_panel* kest_channel_window::find_channel(const std::string& name) const {
    std::string wanted = cut_name(name);
    for (kest_channel_window_panel* panel : channels_)
        if (panel->channel() == wanted) return panel;
    return nullptr;
}

kest_channel_window_panel* kest_channel_window::get_or_create_channel(const std::string& name, bool is_all) {
    if (is_all) {
        if (all_) return all_;
    } else {
        // Text without a channel name gets no tab of its own and appears only in the combined one.
        if (name.empty()) return nullptr;
        if (kest_channel_window_panel* found = find_channel(name)) return found;
        // The combined tab is not in channels_, so it does not count towards the limit.
        if (static_cast<int32_t>(channels_.size()) >= max_channels) {
            if (debug_level >= 1)
                debug_printf("Warning in kest_channel_window::display_tilde_text(), more than %d channels; '%s' is "
                             "shown only in (all).\n",
                             max_channels, cut_name(name).c_str());
            return nullptr;
        }
    }

    std::string channel = cut_name(name);
    // A game channel that happens to bear the combined tab's name is labelled in quotes to tell
    // them apart. The panel's channel() stays unquoted, so find_channel still matches it.
    std::string label = is_all ? all_name : channel == all_name ? "'(all)'" : channel;
    auto* panel = new kest_channel_window_panel(*this, panel_parent(), label, channel, is_all);
    kest_channel_display* display = panel->display();
    // Set before the intro is written, because a palette change affects only text that comes
    // later.
    display->set_palette(palette_);
    display->set_timestamps_shown(timestamps_shown_);
    display->set_split_view(split_view_);
    std::string intro;
    wxString tip;
    if (is_all) {
        tip = all_tip;
        intro = " \nTabbed display for all channels combined.";
    } else {
        tip = "Tabbed display for channel '" + wxString::FromUTF8(channel.c_str()) + "'.";
        intro = " \nTabbed display for channel '" + channel + "'.";
    }
    display->set_tooltip(tip);
    panel->tab_button()->set_tooltip(tip);
    // Written straight to the display rather than through show_in, so the intro does not mark its
    // own new tab as unseen.
    display->display_tilde_text(intro.data(), static_cast<int32_t>(intro.size()));

    if (is_all) {
        all_ = panel;
        add_tab_before_linkage(panel, nullptr);
        return panel;
    }
    // Keeps channels_ sorted by name: with "chat" and "tell" present, "gossip" finds "tell" and
    // goes in front of it. Equal names cannot meet here, since find_channel would have returned
    // the existing panel.
    auto at = std::find_if(channels_.begin(), channels_.end(),
                           [&](const kest_channel_window_panel* other) { return other->channel() >= channel; });
    // Read before the insert, which invalidates the iterator.
    kest_channel_window_panel* ref = at == channels_.end() ? nullptr : *at;
    channels_.insert(at, panel);
    if (ref) add_tab_before_linkage(panel, ref);
    else add_tab_after_linkage(panel, nullptr);
    return panel;
}

void kest_channel_window::show_in(kest_channel_window_panel* panel, const char* text, int32_t length) {
    panel->display()->display_tilde_text(text, length);
    // The look is updated only when the mark changes, not for each further message.
    if (panel != selected_panel() && !panel->unseen) {
        panel->unseen = true;
        panel->tab_button()->update_look();
    }
}

void kest_channel_window::display_tilde_text(const char* channel, const char* text, int32_t length) {
    if (!text || length <= 0) return;
    // Made first, so all_ is set by the time the last line of this function uses it.
    if (!get_or_create_channel(all_name, true)) {
        if (debug_level >= 1) debug_printf("Error in kest_channel_window::display_tilde_text(), null 'all' channel?\n");
        return;
    }
    if (kest_channel_window_panel* panel = get_or_create_channel(channel ? channel : "", false))
        show_in(panel, text, length);
    show_in(all_, text, length);
}

void kest_channel_window::clear_channels() {
    // The pointers are dropped before the tabs, so neither member still refers to a removed panel.
    // The next message creates the combined tab anew.
    all_ = nullptr;
    channels_.clear();
    clear_tabs();
}

kest_channel_window_panel* kest_channel_window::current_channel() const {
    // The downcast is valid because the tabs added in this class are all kest_channel_window_panel
    // objects.
    auto* selected = static_cast<kest_channel_window_panel*>(selected_panel());
    if (selected) return selected;
    return placeholder_panel();
}

void kest_channel_window::clear_selection_of_current() {
    if (kest_channel_window_panel* current = current_channel()) current->display()->clear_selection();
}

bool kest_channel_window::is_current_following() {
    kest_channel_window_panel* current = current_channel();
    return current && current->display()->is_following();
}

void kest_channel_window::scroll_current(bool unlock) {
    kest_channel_window_panel* current = current_channel();
    if (!current) return;
    if (unlock) current->display()->scroll_to_end();
    else current->display()->lock_scrolling();
}

void kest_channel_window::clear_new_text_flags() {
    // Meant to run before a batch of text. Clearing between the text and repaint_new_text would
    // make that function skip the displays that changed.
    for (kest_tab_entry* entry : tab_set().tabs())
        static_cast<kest_channel_window_panel*>(entry)->display()->clear_new_text();
}

void kest_channel_window::repaint_new_text() {
    for (kest_tab_entry* entry : tab_set().tabs()) {
        kest_channel_display* display = static_cast<kest_channel_window_panel*>(entry)->display();
        // The flag is only read here, so a second call repaints the same displays until
        // clear_new_text_flags runs.
        if (!display->new_text()) continue;
        display->update_scroll_bar_if_dirty();
        display->refresh();
    }
}

void kest_channel_window::set_timestamps_shown(bool on) {
    // Remembered as well as passed on, because the loop reaches only existing tabs;
    // get_or_create_channel gives the value to later ones.
    timestamps_shown_ = on;
    for (kest_tab_entry* entry : tab_set().tabs())
        static_cast<kest_channel_window_panel*>(entry)->display()->set_timestamps_shown(on);
}

void kest_channel_window::set_split_view(bool on) {
    split_view_ = on;
    for (kest_tab_entry* entry : tab_set().tabs())
        static_cast<kest_channel_window_panel*>(entry)->display()->set_split_view(on);
}

void kest_channel_window::set_palette(int32_t font_colors_setting) {
    palette_ = font_colors_setting;
    for (kest_tab_entry* entry : tab_set().tabs())
        static_cast<kest_channel_window_panel*>(entry)->display()->set_palette(font_colors_setting);
}
