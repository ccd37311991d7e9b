// The main window's side of the channel window and the group display:
// creating them, placing them for the layout, and the configuration's
// switches that show and hide them.
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/screen_reader_views.h"
#include "app/web_link.h"
#include "config/zconfig.h"
#include "display/channel_window.h"
#include "panels/group_display.h"

// Creates the channel window and the group display from the configuration, then keeps both in step
// with the layout. Attaching chooses the group display's parent: the main display in the Embedded
// layout, the main window in the others. Placement reads that parent back, so a group display
// embedded in the text display is left to the corner panels and is not touched by the layout
// result. Showing the channel window only marks the layout dirty, while hiding the group display
// acts at once.
void kest_mw::create_channel_window_and_group() {
    const ZConfig& config = ZConfig::instance();
    channel_window = std::make_unique<kest_channel_window>(this);
    channel_window->set_palette(config.get_font_colors_setting());
    channel_window->set_link_handler([](const char* address) { open_url(address); });
    group_display = new kest_group_display(this, "main group display");
    group_display->set_display_mode(config.get_group_status_display());
    group_display->set_inverted_bars(config.get_group_status_inverted_bars() != 0);
}

void kest_mw::attach_group_display() {
    if (!group_display) return;
    bool embedded = ZConfig::instance().get_current_layout() == KEST_LAYOUT_EMBEDDED;
    wxWindow* parent = embedded ? static_cast<wxWindow*>(main_display) : static_cast<wxWindow*>(this);
    // Reparenting only on a real change lets this run again for the same layout without moving the
    // window in the tree.
    if (group_display->GetParent() != parent) group_display->Reparent(parent);
    group_display->set_alignment(embedded ? 2 : 1);
    group_display->set_grows_upwards(ZConfig::instance().get_current_layout() == KEST_LAYOUT_LEFT_BOTTOM);
    main_display->set_corner_group(embedded ? group_display : nullptr);
    main_display->place_corner_panels();
}

void kest_mw::place_channel_window_and_group(const kest_mw_layout_result& result) {
    if (channel_window) {
        kest_mw_placement p = result.channel_window;
        if (screen_reader_views_) p = screen_reader_views_->place_channel_view(p);
        if (p.placed) {
            channel_window->set_rect(p.x, p.y, p.width, p.height);
            channel_window->set_shown(true);
        } else if (channel_window->shown()) {
            channel_window->set_shown(false);
        }
    }
    // In the Embedded layout the result has no place for the group, and without the parent test
    // the embedded display would be hidden here.
    if (group_display && group_display->GetParent() == this) {
        const kest_mw_placement& p = result.group_display;
        // A group without members is still positioned but stays hidden.
        bool shown = p.placed && !group_display->members().empty();
        if (p.placed) group_display->set_position_and_size(p.x, p.y, p.width, p.height);
        group_display->Show(shown);
    }
}

void kest_mw::show_channel_window(bool) {
    // The layout shows it only for a logged-in player; it decides on the next tick.
    layout_dirty = true;
}

void kest_mw::hide_group_display() {
    if (group_display) group_display->Hide();
}
