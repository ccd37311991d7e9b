// kest_popup_manager: the server's named popup windows. It creates them from
// the server's popup_window message, keeps their buttons (in the popup row,
// or hidden for menu-only popups) and their items in the Popups menu, tells
// the server whenever the player opens or closes one ("zclwindow open NAME",
// "zclwindow close NAME"), brings a window back on screen when it opens,
// and remembers each window's position and size in the character
// configuration.
//
// Limits on what the server can ask for: at most max_popups popups, at most
// max_columns x max_lines characters each, and a window never larger than
// the display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panels/command_button.h"
#include "panels/transparent_window.h"

class wxMenu;
class zclient_ansi_window;
class kest_popup_button;
class kest_popup_window;

// Where a window at (x, y) of width w opens on a display of D x E pixels:
// too near an edge, the coordinate becomes 48.
struct kest_popup_position {
    int32_t x;
    int32_t y;
    bool x_reset;
    bool y_reset;
};
kest_popup_position kest_popup_onscreen_position(int32_t x, int32_t y, int32_t width, int32_t display_width,
                                                 int32_t display_height);

class kest_popup_manager : public kest_transparent_window {
public:
    static constexpr int32_t max_popups = 40;
    static constexpr int32_t max_columns = 400;
    static constexpr int32_t max_lines = 200;
    static constexpr int32_t max_menu_items = 16;
    // Menu ids: popup items from first_item_id, then the placeholder and "&Reset Window Positions".
    static constexpr int first_item_id = 5096;
    static constexpr int placeholder_id = first_item_id + max_menu_items;
    static constexpr int reset_positions_id = placeholder_id + 1;

    // menu: the main window's "&Popups" menu, which this manager fills from now on.
    kest_popup_manager(wxWindow* parent, kest_button_host& host, wxMenu* menu);
    ~kest_popup_manager() override;

    // From the server's message; see the class comment for the limits.
    void create_window(const std::string& name, const std::string& title, int32_t columns, int32_t lines,
                       const std::string& open_command, const std::string& options);
    // The display of the popup with exactly this name, or null.
    zclient_ansi_window* find_popup_display(const char* name) const;
    kest_popup_window* find_window(const std::string& name) const;
    // Opens the popup when closed, closes it when open.
    void toggle_state(kest_popup_button* button);
    // The title bar's close box of an open popup.
    void close_popup(kest_popup_button* button);
    // Popup 1.. counted along the popup row (newest first), then the menu-only ones; beyond the last nothing.
    void toggle_number(int32_t number);
    // A Popups menu item was chosen (its id); true when it was one of ours.
    bool handle_menu(int id);
    void flash_buttons();
    void reset_window_positions();
    void save_all_geometry();
    // Stores every popup's geometry, destroys every popup and button and rebuilds the menu.
    void destroy_all();

    void show(bool flag) override;
    void layout() override;

    // Newest first.
    const std::vector<kest_popup_button*>& bar_buttons() const { return bar_; }
    const std::vector<kest_popup_button*>& menu_only_buttons() const { return menu_only_; }

private:
    void open(kest_popup_button* button);
    void close(kest_popup_button* button);
    void add_menu_item(const std::string& name);
    void check_menu_item(const std::string& name, bool on);
    void rebuild_menu();
    void save_geometry(kest_popup_window* window);
    void destroy_buttons();
    void display_size(int32_t* width, int32_t* height) const;

    kest_button_host& host_;
    wxMenu* menu_;
    int32_t menu_items_ = 0;  // popup items since the menu was last rebuilt
    std::vector<kest_popup_button*> bar_;
    std::vector<kest_popup_button*> menu_only_;
};
