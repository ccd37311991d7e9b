// kest_channel_window: the tabbed window of player channels. Every channel
// gets a tab on its first message, kept in byte order of the names, and the
// combined "(all)" tab, always first, shows every message of every channel.
//
// Limits and names:
// - at most max_channels channel tabs; a message on a further channel is
//   logged and shown only in "(all)";
// - a channel name is cut to 39 bytes (never inside a UTF-8 character)
//   before it is looked up, so a long name always finds the tab it made;
// - the combined tab is known by itself, not by its name: a server channel
//   that is itself called "(all)" gets a tab of its own labelled "'(all)'".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/ansi_display.h"
#include "display/tabbed_window.h"

class kest_channel_window_panel;

class kest_channel_display : public kest_ansi_display {
public:
    kest_channel_display(wxWindow* parent, kest_channel_window_panel& panel);
    kest_channel_window_panel& panel() const { return panel_; }
    void render(kest_bitmap& bitmap) override;
    // Through the channel window's link handler.
    void handle_url_click(const char* url) override;

private:
    kest_channel_window_panel& panel_;
};

class kest_channel_window_panel : public kest_tabbed_window_single_panel {
public:
    // label: the tab's text; channel: the name messages are looked up by.
    kest_channel_window_panel(kest_tabbed_window& owner, wxWindow* content_parent, const std::string& label,
                              const std::string& channel, bool is_all);
    ~kest_channel_window_panel() override;

    void set_content_rect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void show_content(bool flag) override;

    kest_channel_display* display() const { return display_; }
    const std::string& channel() const { return channel_; }
    bool is_all() const { return is_all_; }

private:
    kest_channel_display* display_;
    std::string channel_;
    bool is_all_;
};

class kest_channel_window : public kest_tabbed_window {
public:
    static constexpr int32_t max_channels = 64;
    static constexpr const char* all_name = "(all)";

    explicit kest_channel_window(wxWindow* parent);
    ~kest_channel_window() override;

    // Tilde-coloured text into the channel's tab and into "(all)" (bytes).
    void display_tilde_text(const char* channel, const char* text, int32_t length);
    // Forgets "(all)" and every channel and removes their tabs.
    void clear_channels();
    void clear_selection_of_current();
    // 0 when there is no current channel.
    bool is_current_following();
    // unlock: scroll to the end; otherwise lock scrolling.
    void scroll_current(bool unlock);
    void clear_new_text_flags();
    // Every channel display that got text repaints and updates its scroll bar.
    void repaint_new_text();
    // 0 default, 1 bright, 2 ZMud-style, 3 GMud-style; for every channel and later ones.
    void set_palette(int32_t font_colors_setting);
    // Arrival times and the split while scrolled back, for every channel and later ones.
    void set_timestamps_shown(bool on);
    void set_split_view(bool on);
    // What an address clicked in any channel's display does (the client opens
    // it in the browser); without a handler the click is only logged.
    using link_handler = std::function<void(const char* address)>;
    void set_link_handler(link_handler handler) { link_handler_ = std::move(handler); }
    const link_handler& get_link_handler() const { return link_handler_; }

    // The selected panel when it is a channel, else the placeholder.
    kest_channel_window_panel* current_channel() const;
    kest_channel_window_panel* all_panel() const { return all_; }
    kest_channel_window_panel* placeholder_panel() const {
        return static_cast<kest_channel_window_panel*>(placeholder());
    }
    kest_channel_window_panel* find_channel(const std::string& name) const;
    const std::vector<kest_channel_window_panel*>& channels() const { return channels_; }

private:
    kest_channel_window_panel* get_or_create_channel(const std::string& name, bool is_all);
    void show_in(kest_channel_window_panel* panel, const char* text, int32_t length);

    std::vector<kest_channel_window_panel*> channels_;  // sorted by channel name, "(all)" not included
    kest_channel_window_panel* all_ = nullptr;
    int32_t palette_ = 0;
    bool timestamps_shown_ = false;
    bool split_view_ = false;
    link_handler link_handler_;
};
