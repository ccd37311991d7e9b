/*
 * Divides the client area among the panels by plain arithmetic, with each step reading the edges
 * the previous one wrote. The right and left columns come first, then the bottom bar, which starts
 * at the left column's edge, and last the centre, which stacks its strips upwards from the bar and
 * gives the rest to the text displays. The logo and background functions stand apart from that
 * chain and depend only on their arguments.
 */
#include "app/main_window_layout.h"

#include <algorithm>

namespace {

kest_mw_placement place(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Raising sizes to 1 keeps the promise of the header even when a small window makes a
    // difference negative.
    return {true, x, y, std::max(width, 1), std::max(height, 1)};
}

// Height of the vital-bar display: two rows for health and enemy, one for any
// single bar, none when no bar is wanted.
int32_t status_display_height(const kest_mw_layout_input& in) {
    // The experience bar adds no row of its own here: enemy and health bars give 42 pixels with or
    // without it.
    if (in.enemy_hpbar_enable) return in.hpbar_enable ? 2 * kest_mw_vital_bar_height : kest_mw_vital_bar_height;
    if (in.hpbar_enable || in.exp_display) return kest_mw_vital_bar_height;
    return 0;
}

void place_right_column(const kest_mw_layout_input& in, kest_mw_layout_result& out) {
    int32_t W = out.width, H = out.height;
    bool any = in.direction_button_enable || in.hint_button_enable;
    // The 4 extra pixels are a margin of 2 on each side. With W 800 and a direction width of 100,
    // the centre ends at 696 and the buttons cover 698 to 797.
    out.right = any ? W - (in.direction_width + 4) : W;
    if (in.direction_button_enable) {
        out.direction_buttons = place(out.right + 2, 2, in.direction_width, in.direction_height);
    }
    if (in.hint_button_enable) {
        int32_t y = in.direction_button_enable ? in.direction_height + 4 : 2;
        out.hint_buttons = place(out.right + 2, y, in.direction_width, H - y);
    }
}

void place_left_column(const kest_mw_layout_input& in, kest_mw_layout_result& out) {
    out.left = 0;
    if (in.current_layout != KEST_LAYOUT_LEFT_TOP && in.current_layout != KEST_LAYOUT_LEFT_BOTTOM) return;
    int32_t H = out.height;
    bool automap_here = in.automap_docked && in.automap_display;
    bool group_shown = in.group_status_display != 0;
    int32_t G = in.group_height;
    int32_t column_width = automap_here ? in.automap_width : kest_mw_group_column_width;

    if (in.current_layout == KEST_LAYOUT_LEFT_TOP) {
        int32_t group_y = 2;
        if (automap_here) {
            out.automap = place(2, 2, in.automap_width, in.automap_height);
            // The map ends at its height plus 2, so adding 12 leaves a gap of 10 pixels above the
            // group.
            group_y = in.automap_height + 12;
        }
        if (group_shown) out.group_display = place(2, group_y, column_width, G);
    } else {
        int32_t group_bottom;
        if (automap_here) {
            out.automap = place(2, H - in.automap_height - 2, in.automap_width, in.automap_height);
            group_bottom = H - in.automap_height - 12;
        } else {
            // 48 is the 46-pixel button bar plus a margin of 2.
            group_bottom = (in.fkey_button_display || in.popup_display) ? H - 48 : H - 2;
        }
        // The group hangs from its bottom edge, so a taller one starts higher: with H 600, no bar,
        // no map and G 100 it starts at 498.
        if (group_shown) out.group_display = place(2, group_bottom - G, column_width, G);
    }
    // A docked map sets the column width even with the group shown below it; with neither, left
    // stays 0 and the centre gets the space.
    if (automap_here) {
        out.left = in.automap_width + 4;
    } else if (group_shown) {
        out.left = kest_mw_group_column_width + 4;
    }
}

void place_bottom_bar(const kest_mw_layout_input& in, kest_mw_layout_result& out) {
    bool any = in.fkey_button_display || in.popup_display;
    out.bottom = any ? out.height - kest_mw_button_bar_height : out.height;
    int32_t x = out.left;
    if (in.fkey_button_display) {
        out.fkey_buttons = place(x, out.bottom, in.fkey_width, kest_mw_button_bar_height);
        x += in.fkey_width;
    }
    // The popup buttons take whatever width the function keys leave, or the full remainder when
    // those are off.
    if (in.popup_display) out.popup_buttons = place(x, out.bottom, out.width - x, kest_mw_button_bar_height);
}

void place_centre(const kest_mw_layout_input& in, kest_mw_layout_result& out) {
    int32_t L = out.left;
    // The inner maximum keeps the centre at least 1 pixel wide when the columns meet or cross.
    int32_t Wc = std::max(out.right, L + 1) - L;
    int32_t y = out.bottom;
    if (in.status_bar) {
        y -= kest_mw_status_bar_height;
        out.status_bar = place(L, y, Wc, kest_mw_status_bar_height);
    }
    y -= in.input_height;
    out.input_window = place(L, y, Wc, in.input_height);
    if (int32_t h = status_display_height(in); h > 0) {
        y -= h;
        out.status_display = place(L, y, Wc, h);
    }
    out.stack_top = y;

    int32_t A = 0;
    if (in.login_state == 2 && in.channel_window_enable) {
        // 64-bit so a huge percentage from a hand-edited file cannot overflow.
        A = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(y) * in.channel_window_height / 100, 1));
        out.channel_window = place(L, 0, Wc, A);
    }
    out.main_display = place(L, A, Wc, y - A);
}

}  // namespace

kest_mw_layout_result kest_mw_compute_layout(const kest_mw_layout_input& in) {
    kest_mw_layout_result out;
    out.width = in.client_width != 0 ? in.client_width : in.saved_width;
    out.height = in.client_height != 0 ? in.client_height : in.saved_height;
    place_right_column(in, out);
    place_left_column(in, out);
    place_bottom_bar(in, out);
    place_centre(in, out);
    return out;
}

kest_mw_logo_placement kest_mw_place_logo(int32_t current_layout, int32_t width, int32_t height,
                                          int32_t image_width, int32_t image_height,
                                          int32_t text_width, int32_t text_height) {
    kest_mw_logo_placement logo;
    logo.rect_width = std::max(image_width, text_width);
    logo.rect_height = image_height + text_height - 5;
    if (current_layout == KEST_LAYOUT_LEFT_BOTTOM) {
        logo.rect_x = 0;
        logo.rect_y = 0;
        logo.image_y = 0;
        logo.text_y = image_height - 5;
    } else {
        logo.rect_x = current_layout == KEST_LAYOUT_LEFT_TOP ? 0 : width - logo.rect_width;
        logo.rect_y = height - logo.rect_height;
        logo.text_y = height - text_height;
        // With height 600, image 100 and text 20, the block starts at 485, the image at 490 and
        // the text at 580, so the image's last 10 rows overlap the text.
        logo.image_y = height - image_height - text_height + 10;
    }
    logo.image_x = logo.rect_x + (logo.rect_width - image_width) / 2;
    logo.text_x = logo.rect_x + (logo.rect_width - text_width) / 2;
    return logo;
}

bool kest_mw_logo_hit(const kest_mw_logo_placement& logo, int32_t x, int32_t y) {
    // A block at 0 that is 10 wide accepts x from 1 to 8.
    return x > logo.rect_x && x < logo.rect_x + logo.rect_width - 1 && y > logo.rect_y &&
           y < logo.rect_y + logo.rect_height - 1;
}

kest_mw_background_plan kest_mw_plan_background(bool has_surface, int32_t surface_width, int32_t surface_height,
                                                int32_t client_width, int32_t client_height, bool theme_changed) {
    kest_mw_background_plan plan;
    // Both dimensions must fit; a surface too small in just one of them is recreated.
    if (has_surface && surface_width >= client_width && surface_height >= client_height) {
        plan.width = surface_width;
        plan.height = surface_height;
        plan.exact_size_unchanged =
            !theme_changed && surface_width == client_width && surface_height == client_height;
        plan.action = theme_changed ? kest_mw_background_plan::rerender : kest_mw_background_plan::keep;
        return plan;
    }
    int32_t old_width = has_surface ? surface_width : 0;
    int32_t old_height = has_surface ? surface_height : 0;
    plan.action = kest_mw_background_plan::recreate;
    // Whole division rounds down before a step is added, so 1000 becomes 1024 and an exact 1024
    // becomes 1280. Taking the old size into the maximum keeps a dimension that was already large
    // from shrinking.
    plan.width = std::max(client_width, old_width) / 256 * 256 + 256;
    plan.height = std::max(client_height, old_height) / 256 * 256 + 256;
    return plan;
}
