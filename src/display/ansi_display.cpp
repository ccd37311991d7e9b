/*
 * Connects the model to the text control in both directions: the public calls go down to the
 * model, and the model draws through the view_ methods, which pass on to the control, converting
 * types where needed.
 */
#include "display/ansi_display.h"

#include <algorithm>
#include <cstring>

#include <wx/string.h>

#include "core/debug_log.h"
#include "core/string_buffer.h"

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xff8000 becomes 255,
// 128, 0.
kest_rgb to_rgb(uint32_t color) {
    return kest_rgb(static_cast<int32_t>((color >> 16) & 0xff), static_cast<int32_t>((color >> 8) & 0xff),
                    static_cast<int32_t>(color & 0xff));
}

}  // namespace

// The model's constructor already calls view_set_colors on this object; that works because the
// text control base is complete before model_ is built.
kest_ansi_display::kest_ansi_display(wxWindow* parent, wxWindowID id, const wxSize& size)
    : kest_textctrl(parent, id, size), model_(*this) {
    set_border(true, false);
}

void kest_ansi_display::view_set_colors(uint32_t foreground, uint32_t background) {
    set_colors(to_rgb(foreground), to_rgb(background));
}

void kest_ansi_display::view_add_text(const char* text, int32_t length) {
    add_text(text, static_cast<size_t>(length));
}

void kest_ansi_display::view_set_decoration(int32_t background, bool bold) { set_decoration(background, bold); }

void kest_ansi_display::view_clear_text() { clear_text(); }

void kest_ansi_display::view_show_last_line() { show_last_line(); }

int32_t kest_ansi_display::view_visible_rows() { return visible_rows(); }

void kest_ansi_display::debug_fill() {
    int64_t written = model_.debug_fill_text();
    kest_string_buffer line;
    line.append_printf("%d characters written (%d kb).\n", static_cast<int32_t>(written),
                       static_cast<int32_t>(written / 1000));
    add_text(line.text());
    debug_printf("size of kest_textctrl_chunk        %5d\n", static_cast<int32_t>(sizeof(kest_textctrl_chunk)));
    debug_printf("size of kest_textctrl_render_line  %5d\n", static_cast<int32_t>(sizeof(kest_textctrl_render_line)));
    debug_printf("size of wxString                   %5d\n", static_cast<int32_t>(sizeof(wxString)));
    debug_printf("size of kest_render_list           %5d\n", static_cast<int32_t>(sizeof(kest_render_list_entry)));
    debug_printf("entries in render list   %8d\n", static_cast<int32_t>(model_.render_list().size()));
    // The text went in past the batch receiver, so scroll bar and repaint are done here.
    update_scroll_bar_if_dirty();
    refresh();
}
