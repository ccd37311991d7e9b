// A server-defined popup window and the button that opens and closes it.
//
// kest_popup_window: a small floating frame (tool window, floating on the
// main window) filled by one ANSI text display. Closing it from its title bar
// only hides it, through its button, so the server hears of it.
// kest_popup_button: the toggle button in the popup row (or hidden, for
// menu-only popups) labelled with the popup's name; pressed while the window
// is open. Deleting a button deletes its window.
#pragma once

#include <cstdint>
#include <string>

#include "panels/command_button.h"
#include "panels/frame.h"

class zclient_ansi_window;
class kest_popup_button;
class kest_popup_manager;

class kest_popup_window : public kest_frame {
public:
    static constexpr size_t max_open_command = 255;  // characters

    // Starts hidden. name: the popup's name (what the server calls it).
    kest_popup_window(wxWindow* parent, const std::string& name, const std::string& title);
    ~kest_popup_window() override;

    zclient_ansi_window* display() const { return display_; }
    const std::string& name() const { return name_; }
    void set_controller(kest_popup_button* button) { controller_ = button; }
    kest_popup_button* controller() const { return controller_; }
    void set_open_command(const std::string& command) { open_command_ = command.substr(0, max_open_command); }
    const std::string& open_command() const { return open_command_; }

    // Whether the player (or a remembered pixel size) sized the window: only then is its pixel size stored.
    bool sized_by_player() const { return sized_by_player_; }
    void set_sized_by_player(bool flag) { sized_by_player_ = flag; }
    // Client area from characters and lines of the text font.
    void size_from_characters(int32_t columns, int32_t lines);
    // A size of the client's own choosing (not the player's).
    void set_size_quietly(int32_t width, int32_t height);

    void notify_of_resize() override;

private:
    void on_close(wxCloseEvent& event);

    std::string name_;
    zclient_ansi_window* display_ = nullptr;
    kest_popup_button* controller_ = nullptr;
    std::string open_command_;
    bool sized_by_player_ = false;
    wxSize own_size_;  // the last size the client gave the window; other sizes are the player's
};

class kest_popup_button : public newbie_flashable_button {
public:
    kest_popup_button(wxWindow* parent, kest_popup_manager& manager, const std::string& name);
    ~kest_popup_button() override;

    kest_popup_window* target() const { return target_; }
    void set_target(kest_popup_window* window) { target_ = window; }
    // The window forgets its button; a window that is not this button's target is logged.
    void unlink_window(kest_popup_window* window);
    // The title bar's close: the server is told, the window hidden.
    void close_from_window();

private:
    kest_popup_manager& manager_;
    kest_popup_window* target_ = nullptr;
};
