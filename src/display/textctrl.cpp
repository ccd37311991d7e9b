/*
 * Joins the text model to a native window. Mouse, scroll bar and timer events are turned into
 * calls on the inherited model, and the model reaches the window through the overrides here, such
 * as repaint() and start_flash_timer(). on_layout() passes the client size to set_geometry(), from
 * which the model wraps and scrolls. The model asks for a timer to start, and the timer handler
 * stops it when a tick returns false.
 */
#include "display/textctrl.h"

#include <algorithm>

#include <wx/menu.h>

#include "display/clipboard.h"
#include "display/find_bar.h"
#include "panels/shared_fonts.h"

namespace {

constexpr int timer_period_ms = 60;

// The text's bytes are characters 0 to 255 (Latin-1); the desktop takes UTF-8.
std::string bytes_as_utf8(const std::string& text) {
    // Each byte becomes the code point of the same number, so 0xE9 leaves as the two bytes C3 A9.
    return wxString(text.data(), wxConvISO8859_1, text.size()).utf8_string();
}

}  // namespace

kest_textctrl::kest_textctrl(wxWindow* parent, wxWindowID id, const wxSize& size)
    : kest_embedded_window(parent, id, wxDefaultPosition, size, wxWANTS_CHARS, "kest_textctrl"),
      autoscroll_timer_(this), flash_timer_(this) {
    scroll_bar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                  wxDefaultValidator, "scrollBar");
    // Must come before the on_layout() at the end of the constructor, which wraps the text and
    // counts rows with this font's widths and line height.
    set_font(&get_text_font());

    Bind(wxEVT_LEFT_DOWN, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_LEFT_UP, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_LEFT_DCLICK, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_MIDDLE_DCLICK, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_RIGHT_DOWN, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_MOTION, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_MOUSEWHEEL, &kest_textctrl::on_mouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &kest_textctrl::on_capture_lost, this);
    Bind(wxEVT_CONTEXT_MENU, &kest_textctrl::on_context_menu, this);
    // A second right click soon after the first arrives as a double click, without a context menu event.
    Bind(wxEVT_RIGHT_DCLICK, [this](wxMouseEvent&) { show_context_menu(); });
    scroll_bar_->Bind(wxEVT_SCROLL_THUMBTRACK, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_LINEUP, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_LINEDOWN, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_PAGEUP, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_PAGEDOWN, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_TOP, &kest_textctrl::on_scroll, this);
    scroll_bar_->Bind(wxEVT_SCROLL_BOTTOM, &kest_textctrl::on_scroll, this);
    Bind(wxEVT_TIMER, &kest_textctrl::on_autoscroll_timer, this, autoscroll_timer_.GetId());
    Bind(wxEVT_TIMER, &kest_textctrl::on_flash_timer, this, flash_timer_.GetId());

    on_layout(true);
}

kest_textctrl::~kest_textctrl() {
    autoscroll_timer_.Stop();
    flash_timer_.Stop();
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
}

void kest_textctrl::on_layout(bool) {
    wxSize client = GetClientSize();
    int32_t bar_width = scroll_bar_->GetBestSize().GetWidth();
    if (scroll_bar_shown_) scroll_bar_->SetSize(client.GetWidth() - bar_width, 0, bar_width, client.GetHeight());
    scroll_bar_->Show(scroll_bar_shown_);
    // A hidden bar counts as width 0, so the text gets its space; the model wraps again if that
    // changes the text width.
    set_geometry(client.GetWidth(), client.GetHeight(), scroll_bar_shown_ ? bar_width : 0);
}

void kest_textctrl::render(kest_bitmap& bitmap) {
    update_scroll_bar_if_dirty();
    paint_into(bitmap);
}

// Built on the first call and kept until on_text_font_changed() drops it. The window keeps
// ownership, so the pointer must not be held across a font change.
const kest_glyph_table* kest_textctrl::bold_font() {
    if (!bold_font_) {
        const kest_font& font = get_text_font();
        bold_font_ = std::make_unique<kest_font>(font.GetPointSize(), font.GetFamily(), font.GetStyle(),
                                                 wxFONTWEIGHT_BOLD, false, font.GetFaceName());
        // Not among the constructor's arguments, so it is carried over separately to match the
        // regular font.
        bold_font_->tight_lines = font.tight_lines;
    }
    return bold_font_.get();
}

// The order matters: the bold copy of the old font goes first, and set_font() must run before
// reflow(), which wraps by the new character widths.
void kest_textctrl::on_text_font_changed() {
    bold_font_.reset();
    set_font(&get_text_font());
    reflow();
    update_scroll_bar_if_dirty();
    repaint();
}

void kest_textctrl::relayout() { reflow(); }

void kest_textctrl::set_scrollbar_visible(bool on) {
    if (on == scroll_bar_shown_) return;
    scroll_bar_shown_ = on;
    on_layout(false);
}

void kest_textctrl::repaint() { refresh(); }

void kest_textctrl::scroll_bar_changed(int32_t position, int32_t thumb, int32_t range, int32_t page) {
    // Negative values are raised to 0 before they reach the native control, so a position of -3
    // shows as the top.
    scroll_bar_->SetScrollbar(std::max(position, 0), thumb, std::max(range, 0), page, true);
}

void kest_textctrl::put_on_clipboard(const std::string& text) {
    set_clipboard_data(bytes_as_utf8(text).c_str(), kest_selection::clipboard);
}

void kest_textctrl::put_on_primary_selection(const std::string& text) {
    set_clipboard_data(bytes_as_utf8(text).c_str(), kest_selection::primary);
}

void kest_textctrl::capture_mouse() {
    // wxWidgets expects each capture to be matched by one release, so a capture already held is
    // not taken again.
    if (!HasCapture()) CaptureMouse();
}

void kest_textctrl::release_mouse() {
    // The capture may already be gone, for example after a capture lost event, and releasing one
    // that is not held is an error in wxWidgets.
    if (HasCapture()) ReleaseMouse();
}

void kest_textctrl::start_autoscroll_timer() {
    // Starting a running timer would begin its interval anew, so requests closer together than 60
    // ms could put off the tick for as long as they kept coming.
    if (!autoscroll_timer_.IsRunning()) autoscroll_timer_.Start(timer_period_ms);
}

void kest_textctrl::start_flash_timer() {
    if (!flash_timer_.IsRunning()) flash_timer_.Start(timer_period_ms);
}

void kest_textctrl::on_mouse(wxMouseEvent& event) {
    kest_textctrl_mouse_event e;
    e.x = event.GetX();
    e.y = event.GetY();
    // The second press of a quick pair arrives as a double click in place of a button down event,
    // so it has to count as a press too. The middle button is treated the same way below.
    e.left_down = event.LeftDown() || event.LeftDClick();
    e.left_up = event.LeftUp();
    // Dragging() is motion with a button held and Moving() is motion without one; the model gets
    // both as motion and tells them apart by the held flags.
    e.motion = event.Dragging() || event.Moving();
    e.left_held = event.LeftIsDown();
    e.middle_held = event.MiddleIsDown();
    e.right_held = event.RightIsDown() || event.RightDown();
    e.middle_down = event.MiddleDown() || event.MiddleDClick();
    // A horizontal wheel turn still reaches the model, but without a rotation, so it is not taken
    // for vertical scrolling.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        e.wheel_rotation = event.GetWheelRotation();
    e.double_click = event.LeftDClick();
    mouse_event(e);
    // Let the window take focus; the right button goes on to become a context menu event.
    event.Skip(event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_RIGHT_DOWN);
}

void kest_textctrl::on_context_menu(wxContextMenuEvent&) { show_context_menu(); }

void kest_textctrl::show_context_menu() {
    wxMenu menu;
    menu.Append(wxID_COPY, "&Copy")->Enable(has_selection());
    // With no second line and an empty first one there is nothing to select.
    menu.Append(wxID_SELECTALL, "Select &All")->Enable(last_line() > 0 || !line_text(0).empty());
    menu.Append(wxID_FIND, "&Find...");
    // Waits until the menu closes. Dismissing it without a choice returns wxID_NONE, which falls
    // to the default case.
    switch (GetPopupMenuSelectionFromUser(menu)) {
    case wxID_FIND: kest_find_bar::of(this)->open(); break;
    case wxID_COPY: copy_selection_to_clipboard(); break;
    case wxID_SELECTALL: select_all(); break;
    default: break;
    }
}

// The capture is already gone when this arrives, so the model only has to be told. wxWidgets
// requires a window that captures the mouse to handle this event.
void kest_textctrl::on_capture_lost(wxMouseCaptureLostEvent&) { mouse_capture_lost(); }

void kest_textctrl::on_scroll(wxScrollEvent& event) { scroll_bar_moved(event.GetPosition()); }

void kest_textctrl::on_autoscroll_timer(wxTimerEvent&) {
    if (!autoscroll_tick()) autoscroll_timer_.Stop();
}

void kest_textctrl::on_flash_timer(wxTimerEvent&) {
    if (!flash_tick()) flash_timer_.Stop();
}
