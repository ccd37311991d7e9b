/*
 * Keeps a set of popup windows, each reached through a button that holds it as its target, in two
 * lists: buttons shown in a row and buttons kept hidden. Creating a popup sizes and places the
 * window, stores its geometry, links it with a button and adds a menu item. Clicks, menu choices
 * and numbers all end in toggle_state(), which opens or closes the window and reports that as a
 * command. Geometry is read from and written to the configuration, so it must be saved before the
 * buttons, and with them the windows, are destroyed.
 */
#include "app/popup_manager.h"

#include <algorithm>

#include <wx/menu.h>

#include "app/desktop.h"
#include "app/main_display.h"
#include "app/popup_window.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "core/words.h"
#include "panels/button_layout.h"

namespace {

constexpr int32_t home_position = 48;
constexpr int32_t cascade_step = 32;  // pixels between popups that open without a stored place
constexpr size_t max_title = 200;  // bytes

// A menu label shows "&" only when doubled, and a control character would
// act on the item: a tab makes the rest of the label an accelerator that
// takes over a key of the whole window. Those are left out.
wxString menu_label(const std::string& name) {
    wxString label;
    for (wxUniChar c : wxString::FromUTF8(name)) {
        uint32_t code = c.GetValue();
        // Skips the control ranges 0x00-0x1f and 0x7f-0x9f. Because the menu code compares labels,
        // both sides of a comparison must pass through this function.
        if (code < 0x20 || (code >= 0x7f && code < 0xa0)) continue;
        if (c == '&') label += '&';
        label += c;
    }
    return label;
}

}  // namespace

// Checks each coordinate on its own, so a bad x leaves a good y alone. With width 300 on a 1024 x
// 768 display, half is 150: x may run from -149 to 873 and y from 0 to 747. An x of 874 becomes 48
// and sets x_reset.
kest_popup_position kest_popup_onscreen_position(int32_t x, int32_t y, int32_t width, int32_t display_width,
                                                 int32_t display_height) {
    // Held in 64 bits so that the subtractions below cannot overflow for extreme widths or display
    // sizes.
    int64_t half = width / 2;
    kest_popup_position out{x, y, false, false};
    if (x < 1 - half || x >= display_width - half) {
        out.x = home_position;
        out.x_reset = true;
    }
    if (y < 0 || static_cast<int64_t>(y) >= static_cast<int64_t>(display_height) - 20) {
        out.y = home_position;
        out.y_reset = true;
    }
    return out;
}

kest_popup_manager::kest_popup_manager(wxWindow* parent, kest_button_host& host, wxMenu* menu)
    : kest_transparent_window(parent), host_(host), menu_(menu) {
    rebuild_menu();
}

// Geometry is not stored on this path; destroy_all() is the call that saves it first.
kest_popup_manager::~kest_popup_manager() {
    menu_ = nullptr;  // the menu bar goes with the main window
    destroy_buttons();
}

void kest_popup_manager::display_size(int32_t* width, int32_t* height) const {
    int w = 640, h = 480;
    get_display_size(parent(), &w, &h);
    *width = w;
    *height = h;
}

void kest_popup_manager::create_window(const std::string& name_in, const std::string& title_in, int32_t columns,
                                       int32_t lines, const std::string& open_command, const std::string& options) {
    if (name_in.empty()) {
        if (debug_level >= 2) debug_printf("Error in kest_popup_manager::create_window(), no name.\n");
        return;
    }
    // Names are kept as the configuration can store them.
    std::string name(utf8_prefix(name_in, popup_geometry::max_name));
    // A second request for an existing popup changes nothing, neither title, size nor open
    // command. The lookup uses the shortened name, so names that differ only beyond max_name are
    // one popup.
    if (find_window(name)) return;
    if (title_in.empty()) {
        if (debug_level >= 2) debug_printf("Error in kest_popup_manager::create_window(), no title.\n");
        return;
    }
    // The limit covers both lists together, so hidden menu-only popups use up places too.
    if (static_cast<int32_t>(bar_.size() + menu_only_.size()) >= max_popups) {
        if (debug_level >= 1)
            debug_printf("Warning in kest_popup_manager::create_window(), too many popup windows, '%s' ignored.\n",
                         name.c_str());
        return;
    }
    // Sizes below 1 fall back to 80 x 24 and large ones are capped: a request for 1000 x 0 gives
    // 400 x 24.
    columns = columns < 1 ? 80 : std::min(columns, max_columns);
    lines = lines < 1 ? 24 : std::min(lines, max_lines);

    auto* window = new kest_popup_window(parent(), name, std::string(utf8_prefix(title_in, max_title)));
    popup_geometry geometry = ZConfig::instance().get_popup_geometry(name.c_str());
    if (!ZConfig::instance().has_popup_geometry(name.c_str())) {
        // A popup without a place of its own opens below and right of the one made before it.
        int32_t offset = cascade_step * static_cast<int32_t>(bar_.size() + menu_only_.size());
        // The offset counts the popups that already exist: with two present, the third opens at 48
        // + 2 * 32 = 112 in both directions.
        geometry.x = home_position + offset;
        geometry.y = home_position + offset;
    }
    geometry.columns = columns;
    geometry.lines = lines;
    int32_t display_width = 0, display_height = 0;
    display_size(&display_width, &display_height);
    // A remembered pixel size wins over the requested characters. Marking it as the player's keeps
    // save_geometry() storing it; zero in either dimension means no pixel size is remembered.
    if (geometry.width > 0 && geometry.height > 0) {
        window->set_size_quietly(std::min(geometry.width, display_width), std::min(geometry.height, display_height));
        window->set_sized_by_player(true);
    } else {
        window->size_from_characters(columns, lines);
        wxSize size = window->GetSize();
        if (size.GetWidth() > display_width || size.GetHeight() > display_height)
            window->set_size_quietly(std::min(size.GetWidth(), display_width),
                                     std::min(size.GetHeight(), display_height));
    }
    if (!open_command.empty()) window->set_open_command(open_command);
    // The position check needs the final width, so it has to come after all the sizing above.
    kest_popup_position at = kest_popup_onscreen_position(geometry.x, geometry.y, window->GetSize().GetWidth(),
                                                          display_width, display_height);
    geometry.x = at.x;
    geometry.y = at.y;
    window->Move(geometry.x, geometry.y);
    // Stores the columns and lines as well, from which reset_window_positions() later works out
    // the size again.
    ZConfig::instance().set_popup_geometry(geometry);

    bool menu_only = false;
    // Walks the options word by word; unknown words are ignored, and null or the end of the string
    // stops the loop.
    for (const char* word = options.c_str(); word && *word; word = next_arg(word)) {
        while (*word == ' ' || *word == '\t') ++word;
        if (word_equal(word, "noscroll")) window->display()->set_scrollbar_visible(false);
        else if (word_equal(word, "nowrap")) window->display()->set_line_wrap(false);
        else if (word_equal(word, "menuonly")) menu_only = true;
    }

    auto* button = new kest_popup_button(parent(), *this, name);
    // Both links are needed: the target is how this class finds the window and how the button
    // deletes it, the controller is how the window's close box reaches the button.
    button->set_target(window);
    window->set_controller(button);
    add_menu_item(name);
    if (menu_only) {
        button->Hide();
        // Inserting at the front keeps the newest popup first, the order that toggle_number() and
        // layout() count in.
        menu_only_.insert(menu_only_.begin(), button);
    } else {
        bar_.insert(bar_.begin(), button);
        layout();
    }
}

kest_popup_window* kest_popup_manager::find_window(const std::string& name) const {
    for (const auto* list : {&bar_, &menu_only_}) {
        for (kest_popup_button* button : *list) {
            // A button whose window has already gone has no target and must be passed over.
            if (button->target() && button->target()->name() == name) return button->target();
        }
    }
    return nullptr;
}

zclient_ansi_window* kest_popup_manager::find_popup_display(const char* name) const {
    kest_popup_window* window = find_window(name ? name : "");
    return window ? window->display() : nullptr;
}

void kest_popup_manager::toggle_state(kest_popup_button* button) {
    if (!button || !button->target()) {
        if (debug_level >= 1) debug_printf("Error in kest_popup_button::toggle_state(), no target?\n");
        if (button) button->set_state(KEST_BUTTON_UP);
        return;
    }
    // The window's real visibility decides, not the state of the button, which a click may already
    // have changed. Input focus returns to the command line side after either branch.
    if (button->target()->IsShown()) {
        close(button);
    } else {
        open(button);
    }
    host_.focus_input();
}

void kest_popup_manager::close_popup(kest_popup_button* button) {
    if (button && button->target() && button->target()->IsShown()) close(button);
}

void kest_popup_manager::close(kest_popup_button* button) {
    kest_popup_window* window = button->target();
    check_menu_item(window->name(), false);
    button->set_state(KEST_BUTTON_UP);
    // The command uses the name as stored, after any shortening in create_window().
    host_.run_command(("zclwindow close " + window->name()).c_str(), 0, false);
    window->Hide();
}

void kest_popup_manager::open(kest_popup_button* button) {
    kest_popup_window* window = button->target();
    check_menu_item(window->name(), true);
    button->set_state(KEST_BUTTON_DOWN);
    host_.run_command(("zclwindow open " + window->name()).c_str(), 0, false);
    // The open command came from the server.
    if (!window->open_command().empty()) host_.run_command(window->open_command().c_str(), 0, true);
    // A minimized window is restored first, since showing it alone would leave it minimized.
    if (window->IsIconized()) window->Iconize(false);
    window->Show();

    wxPoint position = window->GetPosition();
    int32_t display_width = 0, display_height = 0;
    display_size(&display_width, &display_height);
    if (debug_level >= 2)
        debug_printf("kest_popup_button::toggle_state(), position %d, %d.\n", position.x, position.y);
    // Checked again at each opening, because the display may have become smaller since the window
    // was placed.
    kest_popup_position at = kest_popup_onscreen_position(position.x, position.y, window->GetSize().GetWidth(),
                                                          display_width, display_height);
    if (at.x_reset && debug_level >= 1)
        debug_printf("Warning in kest_popup_button::toggle_state(), X value %d too near display edge %d, resetting.\n",
                     position.x, display_width);
    if (at.y_reset && debug_level >= 1)
        debug_printf("Warning in kest_popup_button::toggle_state(), Y value %d too near display edge %d, resetting.\n",
                     position.y, display_height);
    window->Move(at.x, at.y);
}

void kest_popup_manager::toggle_number(int32_t number) {
    int32_t bar_count = static_cast<int32_t>(bar_.size());
    int32_t all = bar_count + static_cast<int32_t>(menu_only_.size());
    if (number < 1 || number > all) return;
    // Numbers run through the row and on into the menu-only list. With three buttons in the row,
    // number 4 gives index 4 - 1 - 3 = 0, the newest menu-only popup.
    toggle_state(number <= bar_count ? bar_[number - 1] : menu_only_[number - 1 - bar_count]);
}

// --- the Popups menu ---

void kest_popup_manager::rebuild_menu() {
    // Item ids start again from first_item_id, so this count must be reset together with emptying
    // the menu.
    menu_items_ = 0;
    if (!menu_) return;
    while (menu_->GetMenuItemCount() > 0) menu_->Destroy(menu_->FindItemByPosition(0));
    menu_->Append(placeholder_id, "Not Connected");
    menu_->Enable(placeholder_id, false);
}

void kest_popup_manager::add_menu_item(const std::string& name) {
    if (!menu_) return;
    if (menu_->FindItem(placeholder_id)) menu_->Destroy(placeholder_id);
    if (!menu_->FindItem(reset_positions_id)) menu_->Append(reset_positions_id, "&Reset Window Positions");
    // Only 16 ids are reserved, and the next one belongs to the placeholder. A popup beyond that
    // gets no menu item but can still be toggled by number.
    if (menu_items_ >= max_menu_items) {
        if (debug_level >= 1) debug_printf("kest_mw::add_popup_menu_item : too many popup windows!\n");
        return;
    }
    // Items go in at the top while ids count upwards, so an id says nothing about position: after
    // three popups the top item has id 5098.
    menu_->InsertCheckItem(0, first_item_id + menu_items_, menu_label(name));
    ++menu_items_;
}

void kest_popup_manager::check_menu_item(const std::string& name, bool on) {
    if (!menu_) return;
    wxString label = menu_label(name);
    for (int k = 0; k < menu_items_; ++k) {
        wxMenuItem* item = menu_->FindItem(first_item_id + k);
        // Items carry no link to their popup, so the match is made on the label, built the same
        // way as when the item was added.
        if (item && item->GetItemLabel() == label) item->Check(on);
    }
}

bool kest_popup_manager::handle_menu(int id) {
    if (id == reset_positions_id) {
        reset_window_positions();
        return true;
    }
    if (id < first_item_id || id >= first_item_id + max_menu_items || !menu_) return false;
    wxMenuItem* item = menu_->FindItem(id);
    // An id in the popup range counts as handled even when no item or popup matches it, so the
    // caller does not look further.
    if (!item) return true;
    wxString label = item->GetItemLabel();
    for (const auto* list : {&bar_, &menu_only_}) {
        for (kest_popup_button* button : *list) {
            if (button->target() && menu_label(button->target()->name()) == label) {
                toggle_state(button);
                return true;
            }
        }
    }
    return true;
}

// --- positions, sizes, the whole set ---

void kest_popup_manager::flash_buttons() {
    for (kest_popup_button* button : bar_) button->start_flash();
}

void kest_popup_manager::reset_window_positions() {
    for (const auto* list : {&bar_, &menu_only_}) {
        for (kest_popup_button* button : *list) {
            kest_popup_window* window = button->target();
            if (!window) continue;
            popup_geometry geometry = ZConfig::instance().get_popup_geometry(window->name().c_str());
            window->Move(home_position, home_position);
            window->size_from_characters(std::max(geometry.columns, 1), std::max(geometry.lines, 1));
            // Cleared after the resize, because resizing a visible window can make
            // notify_of_resize() set the flag before the new size is recorded.
            window->set_sized_by_player(false);
            geometry.x = home_position;
            geometry.y = home_position;
            // A zero width and height make create_window() size the popup from its characters next
            // time.
            geometry.width = 0;
            geometry.height = 0;
            ZConfig::instance().set_popup_geometry(geometry);
        }
    }
}

void kest_popup_manager::save_geometry(kest_popup_window* window) {
    popup_geometry geometry = ZConfig::instance().get_popup_geometry(window->name().c_str());
    wxPoint position = window->GetPosition();
    geometry.x = position.x;
    geometry.y = position.y;
    // When the size is not the player's, the width and height already in the configuration are
    // written back unchanged.
    if (window->sized_by_player()) {
        wxSize size = window->GetSize();
        geometry.width = size.GetWidth();
        geometry.height = size.GetHeight();
    }
    ZConfig::instance().set_popup_geometry(geometry);
}

void kest_popup_manager::save_all_geometry() {
    for (const auto* list : {&bar_, &menu_only_}) {
        for (kest_popup_button* button : *list) {
            if (button->target()) save_geometry(button->target());
        }
    }
}

void kest_popup_manager::destroy_buttons() {
    // Works on a copy and empties both lists first, so nothing called during the destruction can
    // find a dying button through them.
    std::vector<kest_popup_button*> buttons = bar_;
    buttons.insert(buttons.end(), menu_only_.begin(), menu_only_.end());
    bar_.clear();
    menu_only_.clear();
    for (kest_popup_button* button : buttons) button->Destroy();  // its window goes with it, at once
}

void kest_popup_manager::destroy_all() {
    // The order matters: geometry can only be read while the windows exist, and the menu is
    // emptied once its popups are gone.
    save_all_geometry();
    destroy_buttons();
    rebuild_menu();
}

void kest_popup_manager::show(bool flag) {
    // Menu-only buttons are left out here and in layout(), so they stay hidden.
    for (kest_popup_button* button : bar_) button->Show(flag);
}

void kest_popup_manager::layout() {
    for (size_t i = 0; i < bar_.size(); ++i) {
        kest_button_rect r = kest_popup_button_rect(static_cast<int32_t>(i), x(), y(), height());
        bar_[i]->set_position_and_size(r.x, r.y, r.width, r.height);
        // Gives a newly added button the visibility of the row, so one created while the row is
        // hidden does not appear.
        bar_[i]->Show(shown());
    }
}
