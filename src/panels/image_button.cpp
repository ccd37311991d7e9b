/*
 * Turns mouse and visibility events into button states, repaints and click events. The window
 * passes each event to its state object, which returns an outcome saying whether the look changed
 * and whether a click happened, and apply() acts on that. The text button adds a label and a lit
 * flag and renders its five images again whenever the label, lit flag, layout, theme or font
 * changes, so painting only has to pick one of them.
 */
#include "panels/image_button.h"

#include "panels/shared_fonts.h"
#include "panels/themes.h"

// --- the mouse rules ---

kest_image_button_state::outcome kest_image_button_state::enter() {
    if (state == KEST_BUTTON_DISABLED) return {};
    bool old_hover = hover;
    hover = true;
    return result_since(state, old_hover);
}

kest_image_button_state::outcome kest_image_button_state::leave() {
    if (state == KEST_BUTTON_DISABLED) return {};
    int32_t old_state = state;
    bool old_hover = hover;
    hover = false;
    // A push button dragged off while held springs back up, without a click. A toggle button keeps
    // its position.
    if (!toggle) state = KEST_BUTTON_UP;
    return result_since(old_state, old_hover);
}

// Both directions count as a click, so a listener has to read state() to learn which way the
// toggle went.
kest_image_button_state::outcome kest_image_button_state::flip() {
    int32_t old_state = state;
    state = state == KEST_BUTTON_DOWN ? KEST_BUTTON_UP : KEST_BUTTON_DOWN;
    return result_since(old_state, hover, true);
}

// The click is reported on the press, not the release; left_up() only raises a push button again.
kest_image_button_state::outcome kest_image_button_state::left_down() {
    if (state == KEST_BUTTON_DISABLED) return {};
    if (toggle) return flip();
    int32_t old_state = state;
    state = KEST_BUTTON_DOWN;
    return result_since(old_state, hover, true);
}

kest_image_button_state::outcome kest_image_button_state::left_up() {
    if (state == KEST_BUTTON_DISABLED || toggle) return {};
    int32_t old_state = state;
    state = KEST_BUTTON_UP;
    return result_since(old_state, hover);
}

kest_image_button_state::outcome kest_image_button_state::other_down() {
    if (state == KEST_BUTTON_DISABLED || !toggle) return {};
    return flip();
}

// Clears the hover without waiting for a leave event, which a window hidden under the pointer may
// not get.
kest_image_button_state::outcome kest_image_button_state::visibility_changed() {
    bool old_hover = hover;
    hover = false;
    return result_since(state, old_hover);
}

// Enabling always ends in the up state, even for a toggle that was down. The hover stays off until
// the next enter event, also when the pointer is already inside.
kest_image_button_state::outcome kest_image_button_state::set_enabled(bool enabled) {
    int32_t old_state = state;
    bool old_hover = hover;
    hover = false;
    state = enabled ? KEST_BUTTON_UP : KEST_BUTTON_DISABLED;
    return result_since(old_state, old_hover);
}

// --- the image button window ---

kest_image_button::kest_image_button(wxWindow* parent, wxWindowID id, bool toggle)
    : kest_embedded_window(parent, id, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, "image button") {
    mouse_.toggle = toggle;
    Bind(wxEVT_ENTER_WINDOW, &kest_image_button::on_mouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &kest_image_button::on_mouse, this);
    Bind(wxEVT_LEFT_DOWN, &kest_image_button::on_mouse, this);
    // The toolkit reports the second press of a fast pair as a double click instead of a left
    // down. Without this binding, quick repeated clicks would lose every second press.
    Bind(wxEVT_LEFT_DCLICK, &kest_image_button::on_mouse, this);
    Bind(wxEVT_LEFT_UP, &kest_image_button::on_mouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &kest_image_button::on_mouse, this);
    Bind(wxEVT_RIGHT_DOWN, &kest_image_button::on_mouse, this);
    Bind(wxEVT_SHOW, &kest_image_button::on_show, this);
}

void kest_image_button::set_images(const kest_bitmap& up, const kest_bitmap& up_hover, const kest_bitmap& down,
                                   const kest_bitmap& down_hover, const kest_bitmap& disabled) {
    // Filled by position, so this order must match the field order of kest_button_images.
    images_ = {up, up_hover, down, down_hover, disabled};
    has_up_hover_ = true;
    has_down_hover_ = true;
    refresh();
}

// Sets the state from code: no click is sent and the hover is left alone.
void kest_image_button::set_state(int32_t state) {
    mouse_.state = state;
    refresh();
}

void kest_image_button::set_enabled(bool enabled) {
    mouse_.set_enabled(enabled);
    refresh();
}

// A hover image is used only when its flag says there is one; otherwise the plain image stands in.
// Any state other than disabled or down shows as up.
const kest_bitmap& kest_image_button::shown_image() const {
    switch (mouse_.state) {
    case KEST_BUTTON_DISABLED: return images_.disabled;
    case KEST_BUTTON_DOWN: return mouse_.hover && has_down_hover_ ? images_.down_hover : images_.down;
    default: return mouse_.hover && has_up_hover_ ? images_.up_hover : images_.up;
    }
}

void kest_image_button::apply(kest_image_button_state::outcome result) {
    if (result.repaint) refresh();
    // The handler runs inside this call, after mouse_ has changed, so state() already gives it the
    // new value. As a command event it travels on to the parent windows when not handled here.
    if (result.clicked) {
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
    }
}

void kest_image_button::on_mouse(wxMouseEvent& event) {
    // Lets the toolkit's own handling of the event go on as well.
    event.Skip();
    wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) apply(mouse_.enter());
    else if (type == wxEVT_LEAVE_WINDOW) apply(mouse_.leave());
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) apply(mouse_.left_down());
    else if (type == wxEVT_LEFT_UP) apply(mouse_.left_up());
    else apply(mouse_.other_down());
}

void kest_image_button::on_show(wxShowEvent& event) {
    event.Skip();
    apply(mouse_.visibility_changed());
}

// --- the text button ---

kest_button::kest_button(wxWindow* parent, wxWindowID id, const std::string& label, bool toggle, int32_t align)
    : kest_image_button(parent, id, toggle), label_(label.substr(0, max_label)), align_(align) {
    // During construction this virtual call reaches kest_button's own version, never an override
    // in a derived class. Such a class must rebuild in its own constructor.
    rebuild_images();
}

void kest_button::set_label(const std::string& label) {
    label_ = label.substr(0, max_label);
    rebuild_images();
}

void kest_button::set_lit(bool lit) {
    lit_ = lit;
    rebuild_images();
}

// The images are made for the bitmap's present size, which is why every layout call comes back
// here. look borrows the label's characters, so label_ must stay unchanged until the images are
// built.
void kest_button::rebuild_images() {
    kest_button_look look;
    look.width = bitmap().width();
    look.height = bitmap().height();
    look.label = label_.c_str();
    look.lit = lit_;
    look.toggle = is_toggle();
    look.align = align_;
    images_ = build_button_images(current_button_theme(), get_button_font(), look);
    has_up_hover_ = true;
    has_down_hover_ = true;
    refresh();
}

void kest_button::on_layout(bool) { rebuild_images(); }
void kest_button::on_button_theme_changed() { rebuild_images(); }
void kest_button::on_button_font_changed() { rebuild_images(); }
