// kest_group_display: the small self-drawn panel listing the player's group,
// each member with health, mana and movement bars. The server sends the
// whole list in the "group" tag and every update replaces it. The main
// window places it in the main display's top-right corner (alignment 2) or
// in the left column (alignment 1); the panel sizes its own height.
#pragma once

#include <cstdint>

#include "panels/embedded_window.h"
#include "panels/group_members.h"
#include "panels/group_painter.h"

class kest_group_display : public kest_embedded_window {
public:
    // Created hidden, 20 x 20, without a border.
    kest_group_display(wxWindow* parent, const wxString& name);

    // 1 left (bars from the left edge), 2 right; set by the main window's layout.
    void set_alignment(int32_t alignment);
    int32_t alignment() const { return alignment_; }
    // The group_status_display setting (0 off, 1 vertical, 2 horizontal bars)
    // and group_status_inverted_bars; the main window passes them on.
    void set_display_mode(int32_t mode);
    void set_inverted_bars(bool on);
    int32_t display_mode() const { return display_mode_; }
    // Layout 2 (left column, bottom): the panel keeps its bottom edge when its height changes.
    void set_grows_upwards(bool on) { grows_upwards_ = on; }

    // Replaces the members from the tag's text and shows the panel (unless the
    // group display is switched off); an invalid first line hides it.
    // Returns whether the height changed.
    bool update_members(const char* text);
    // Hides the panel and forgets every member.
    void clear_members();
    int32_t preferred_height() const { return members_.preferred_height(rows_); }
    // Resizes to the preferred height; false when it already had it.
    bool fit_height();

    const kest_group_members& members() const { return members_; }
    const kest_group_row_heights& row_heights() const { return rows_; }

    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override;
    void on_button_font_changed() override;
    void on_button_theme_changed() override { refresh(); }

private:
    void measure_font();
    void on_motion(wxMouseEvent& event);

    int32_t alignment_ = 1;
    int32_t display_mode_ = 0;
    bool inverted_ = false;
    bool grows_upwards_ = false;
    kest_group_members members_;
    kest_group_row_heights rows_;
};
