// kest_image_button: a self-drawn button that shows one of five pre-rendered
// images (up, up-hover, down, down-hover, disabled) by its state and the
// hover, and sends the toolkit's button-clicked event to itself when pressed.
// kest_button: an image button with a text label whose images are built from
// the current button theme.
//
// The mouse rules are a plain state machine (kest_image_button_state) that
// tests drive directly; the windows only feed it the toolkit's events.
#pragma once

#include <cstdint>
#include <string>

#include "panels/button_drawing.h"
#include "panels/embedded_window.h"

enum kest_button_state : int32_t { KEST_BUTTON_UP = 0, KEST_BUTTON_DOWN = 1, KEST_BUTTON_DISABLED = 2 };

class kest_image_button_state {
public:
    struct outcome {
        bool repaint = false;  // the state or the hover changed
        bool clicked = false;  // the command event is to be sent
    };

    bool toggle = false;  // false: push button
    int32_t state = KEST_BUTTON_UP;
    bool hover = false;

    // A disabled button ignores every mouse event, entering and leaving included.
    outcome enter();
    outcome leave();
    outcome left_down();
    outcome left_up();
    // Middle or right button down: flips a toggle button, nothing for a push button.
    outcome other_down();
    // Shown or hidden: the hover is cleared.
    outcome visibility_changed();
    // Hover cleared; up when enabled, disabled otherwise.
    outcome set_enabled(bool enabled);

private:
    outcome result_since(int32_t old_state, bool old_hover, bool clicked = false) const {
        return {old_state != state || old_hover != hover, clicked};
    }
    outcome flip();
};

class kest_image_button : public kest_embedded_window {
public:
    // Created 20 x 20 without a border, window name "image button".
    kest_image_button(wxWindow* parent, wxWindowID id, bool toggle = false);

    void set_images(const kest_bitmap& up, const kest_bitmap& up_hover, const kest_bitmap& down,
                    const kest_bitmap& down_hover, const kest_bitmap& disabled);
    void set_state(int32_t state);
    void set_enabled(bool enabled);
    int32_t state() const { return mouse_.state; }
    bool hovering() const { return mouse_.hover; }
    bool is_toggle() const { return mouse_.toggle; }

    // The image the current state and hover show.
    const kest_bitmap& shown_image() const;

    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override { bitmap.DrawBitmapIgnoreAlpha(shown_image(), 0, 0); }

protected:
    kest_button_images images_;
    bool has_up_hover_ = false;
    bool has_down_hover_ = false;

private:
    void apply(kest_image_button_state::outcome result);
    void on_mouse(wxMouseEvent& event);
    void on_show(wxShowEvent& event);

    kest_image_button_state mouse_;
};

class kest_button : public kest_image_button {
public:
    static constexpr size_t max_label = 399;  // characters

    // align: negative for a left-aligned label, otherwise centred.
    kest_button(wxWindow* parent, wxWindowID id, const std::string& label, bool toggle = false, int32_t align = 0);

    // Copies at most 399 characters and rebuilds the images.
    void set_label(const std::string& label);
    void set_lit(bool lit);
    const std::string& label() const { return label_; }
    bool lit() const { return lit_; }

    // The five images from the current button theme and the button font.
    virtual void rebuild_images();

    void on_layout(bool size_changed) override;
    void on_button_theme_changed() override;
    void on_button_font_changed() override;

private:
    std::string label_;
    bool lit_ = true;
    int32_t align_ = 0;
};
