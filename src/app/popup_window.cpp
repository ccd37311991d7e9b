/*
 * Implements a floating window filled by a text display, and the toggle button that owns it. Each
 * holds a plain pointer to the other, and whichever is destroyed first clears the link on the
 * other side. User actions go from the window to its button and on to the manager, which does the
 * opening and hiding. The window also tells sizes set by the program from those set by the player.
 */
#include "app/popup_window.h"

#include <algorithm>

#include "app/main_display.h"
#include "app/popup_manager.h"
#include "core/debug_log.h"
#include "panels/shared_fonts.h"

namespace {

constexpr long popup_style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxCLOSE_BOX |
                             wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxCLIP_CHILDREN;

int32_t widest_glyph(const kest_glyph_table& font) {
    int32_t widest = 1;
    // Covers printable ASCII, 32 to 126. Starting from 1 keeps the result usable as a cell width.
    for (int32_t code = 32; code < 127; ++code) widest = std::max(widest, font.glyph_width(code));
    return widest;
}

}  // namespace

kest_popup_window::kest_popup_window(wxWindow* parent, const std::string& name, const std::string& title)
    : kest_frame(wxString::FromUTF8(title), wxDefaultPosition, wxSize(300, 200), popup_style, parent), name_(name) {
    SetName("popup window " + wxString::FromUTF8(title));
    display_ = new zclient_ansi_window(this, wxID_ANY, GetClientSize());
    display_->SetName(GetName() + " display");
    display_->set_scroll_lock_disabled(true);
    display_->set_border(false, false);
    display_->set_top_down(true);
    Bind(wxEVT_CLOSE_WINDOW, &kest_popup_window::on_close, this);
}

kest_popup_window::~kest_popup_window() {
    if (controller_) controller_->unlink_window(this);
}

void kest_popup_window::size_from_characters(int32_t columns, int32_t lines) {
    const kest_font& font = get_text_font();
    int32_t line_height = std::max(font.glyph_height('M'), 1);
    // The half line is extra room at the bottom: 80 x 24 characters of 7 x 14 pixels give a client
    // area of 560 x 343.
    SetClientSize(columns * widest_glyph(font), lines * line_height + line_height / 2);
    own_size_ = GetSize();
}

void kest_popup_window::set_size_quietly(int32_t width, int32_t height) {
    SetSize(width, height);
    own_size_ = GetSize();
}

void kest_popup_window::notify_of_resize() {
    if (!display_) return;
    wxSize client = GetClientSize();
    display_->set_position_and_size(0, 0, std::max(client.GetWidth(), 1), std::max(client.GetHeight(), 24));
    // A visible window whose size differs from the last one recorded by the program was resized by
    // the player; resizes while hidden never count.
    if (IsShown() && GetSize() != own_size_) sized_by_player_ = true;
}

// Closing only hides the window; the process ending destroys it.
void kest_popup_window::on_close(wxCloseEvent& event) {
    // A close that cannot be refused is passed on to the default handling.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    if (controller_) {
        controller_->close_from_window();
        return;
    }
    if (debug_level >= 1) debug_printf("Error in kest_popup_window::close_handler(), no controller?\n");
    Hide();
}

kest_popup_button::kest_popup_button(wxWindow* parent, kest_popup_manager& manager, const std::string& name)
    : newbie_flashable_button(parent, wxID_ANY, name, /*toggle=*/true), manager_(manager) {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { manager_.toggle_state(this); });
}

kest_popup_button::~kest_popup_button() {
    // Both links are cut before the delete, so the window's destructor finds no controller and
    // does not call back into this button.
    if (kest_popup_window* window = target_) {
        target_ = nullptr;
        window->set_controller(nullptr);
        delete window;  // at once: output aimed at its display falls back to the main display now
    }
}

void kest_popup_button::unlink_window(kest_popup_window* window) {
    // Only the current target may clear the link; otherwise the button would lose a window it
    // still has to delete.
    if (window != target_) {
        if (debug_level >= 1) debug_printf("Error in kest_popup_button::unlink_window(), bad target?\n");
        return;
    }
    target_ = nullptr;
}

void kest_popup_button::close_from_window() { manager_.close_popup(this); }
