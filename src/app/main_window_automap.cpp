// The main window's side of the automap: creating the display and its frame,
// placing the display for the layout and docking, the map-size items and
// the sizes.
#include <cstring>

#include <wx/menu.h>

#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/audio_mw.h"
#include "app/main_window_menus.h"
#include "automap/automap_display.h"
#include "automap/automap_frame.h"
#include "config/zconfig.h"

namespace {

// Matched by exact text against the labels in kest_mw_menu_items, so a label reworded there must
// be reworded here too, or its item no longer follows the map's visibility.
const char* const map_size_items[] = {"Big Map", "Medium Map", "Small Map", "Increase Map Size", "Decrease Map Size"};

// The table index doubles as the menu id offset: the entry at index 4 has the id
// kest_mw_first_menu_id + 4. Entries without a label are skipped, since strcmp cannot take null.
void enable_map_size_items(wxMenuBar* bar, bool on) {
    if (!bar) return;
    for (int32_t i = 0; i < kest_mw_menu_item_count; ++i) {
        const char* label = kest_mw_menu_items[i].label;
        if (!label) continue;
        for (const char* item : map_size_items) {
            if (strcmp(label, item) == 0) bar->Enable(kest_mw_first_menu_id + i, on);
        }
    }
}

}  // namespace

void kest_mw::create_automap() {
    ZConfig& config = ZConfig::instance();
    automap_frame = new kest_automap_frame(this);
    automap_frame->set_close_handler([] { ZConfig::instance().set_automap_display(false); });
    automap_display = new kest_automap_display(this, "main automap", config.get_automap_size());
    automap_display->Hide();
    // Walking into a wall: the map jolts and the bump sounds (not while the map still moves).
    automap_display->model().set_wall_bump_sound([this] {
        // audio() is asked at each bump, not once at creation, so a missing audio object just
        // means a silent bump.
        if (kest_mw_audio* sound = audio()) sound->play_wall_bump();
    });
    // set_map_cell_size and step_map_size only call the display; storing the new size and asking
    // for a fresh layout happen in this handler.
    automap_display->set_size_handler([this](int32_t cs) {
        ZConfig::instance().set_automap_size(cs);
        layout_dirty = true;
    });
    kest_automap_renderer* renderer = automap_display->renderer();
    // The word runs like a typed command, then the focus goes back to the input line so the player
    // can keep typing.
    renderer->set_walk_handler([this, renderer](const char* word) {
        process_command_line(word, 1);
        transfer_focus_main(renderer);
    });
    // A size from a hand-edited file may be out of bounds: keep the one the map uses.
    config.set_automap_size(automap_display->model().cell_size());
}

// Brings menu checks, parent, size and visibility in line with the configuration, and can be
// repeated at any time. Once the display exists, main_display and automap_frame must exist too, as
// both are used unchecked.
void kest_mw::apply_automap_visibility() {
    if (!automap_display) return;
    const ZConfig& config = ZConfig::instance();
    bool shown = config.get_automap_display() != 0;
    bool docked = config.get_automap_docked() != 0;
    bool embedded = config.get_current_layout() == KEST_LAYOUT_EMBEDDED;
    set_check(zconfig_check_item::automap_display, shown);
    set_check(zconfig_check_item::automap_docked, docked);
    enable_map_size_items(menu_bar_, shown);

    // Undocked wins over the layout: with docked off, the map goes into its frame even in the
    // embedded layout. Docked, it goes into the main display when embedded, else into this window.
    wxWindow* parent = !docked ? static_cast<wxWindow*>(automap_frame)
                               : embedded ? static_cast<wxWindow*>(main_display) : static_cast<wxWindow*>(this);
    if (automap_display->GetParent() != parent) automap_display->Reparent(parent);
    // Passing null in the other cases makes the main display give up a map it held in its corner
    // before.
    main_display->set_corner_automap(docked && embedded ? automap_display : nullptr);
    wxSize size = automap_display->own_size();
    if (docked) {
        automap_frame->Hide();
        // In the embedded layout the main display decides (it shows the map in its corner).
        if (!embedded) automap_display->Show(shown);
    } else {
        wxPoint at = automap_frame->fit_map(size);
        automap_display->set_position_and_size(at.x, at.y, size.GetWidth(), size.GetHeight());
        automap_display->Show(shown);
        automap_frame->Show(shown);
        automap_frame->Refresh();
    }
    main_display->place_corner_panels();
    layout_dirty = true;
}

void kest_mw::place_automap_and_group_display() {
    apply_automap_visibility();
    attach_group_display();
    Refresh(true);
}

void kest_mw::set_map_cell_size(int32_t cs) {
    if (automap_display) automap_display->set_cell_size(cs);
}

// Only the sign counts: 3 moves one step just like 1, and 0 does nothing.
void kest_mw::step_map_size(int32_t delta) {
    if (!automap_display) return;
    if (delta > 0) automap_display->increase_size();
    if (delta < 0) automap_display->decrease_size();
}

void kest_mw::set_automap_playing(bool playing) {
    if (automap_display) automap_display->set_playing(playing);
}

// A docked map takes the column's rectangle, not its own size; if the layout placed no left
// column, it keeps the rectangle it had.
void kest_mw::place_automap(const kest_mw_placement& left_column) {
    if (!automap_display) return;
    const ZConfig& config = ZConfig::instance();
    wxSize size = automap_display->own_size();
    if (config.get_automap_docked() == 0) {
        wxPoint at = automap_frame->fit_map(size);
        automap_display->set_position_and_size(at.x, at.y, size.GetWidth(), size.GetHeight());
    } else if (left_column.placed) {
        automap_display->set_position_and_size(left_column.x, left_column.y, left_column.width, left_column.height);
    }
}
