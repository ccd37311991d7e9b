// kest_fkey_button: one of the eight function-key buttons. It shows its key's
// caption ("F3") and, when the server says the key is bound, the bound text
// in two lines in a small font; a click sends the key's command ("f03") to
// the server, which runs the player's binding. The bound text is only shown,
// never run by the client.
// kest_fkey_manager: the bar of the eight buttons in a row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "panels/button_flash.h"
#include "panels/button_layout.h"
#include "panels/command_button.h"
#include "panels/font.h"
#include "panels/image_button.h"
#include "panels/transparent_window.h"

// The button font at three quarters of its size (at least 1 point), shared by
// every function-key button and derived again when the button font changes.
const kest_font& kest_fkey_small_font();

class kest_fkey_button : public kest_image_button {
public:
    static constexpr size_t max_text = 399;  // characters

    kest_fkey_button(wxWindow* parent, kest_button_host& host, int32_t number);

    // Bound text from the server; empty marks the key unassigned.
    void set_text(const std::string& text);
    void set_assigned(bool assigned);
    void start_flash() { flash_.start(); }

    int32_t number() const { return number_; }
    const std::string& command() const { return command_; }
    const std::string& caption() const { return caption_; }
    bool assigned() const { return assigned_; }
    const std::string& text() const { return text_; }
    const kest_fkey_lines& lines() const { return lines_; }
    int32_t flash_phase() const { return flash_.phase(); }

    void clicked();
    void rebuild_images();
    void render(kest_bitmap& bitmap) override;
    void on_layout(bool size_changed) override;
    void on_button_theme_changed() override { rebuild_images(); }
    void on_button_font_changed() override { rebuild_images(); }

private:
    kest_button_host& host_;
    int32_t number_;
    std::string command_;
    std::string caption_;
    bool assigned_ = false;
    std::string text_;
    kest_fkey_lines lines_;
    kest_button_flash flash_;
};

class kest_fkey_manager : public kest_transparent_window {
public:
    static constexpr int32_t count = 8;

    kest_fkey_manager(wxWindow* parent, kest_button_host& host);

    // A number outside 1..8 is logged and ignored.
    void setup_button(int32_t number, const std::string& text, const std::string& tooltip);
    void set_assigned_all(bool flag);
    void enable_all(bool flag);
    void start_flash();
    // The width the bar asks for at a height.
    static int32_t preferred_width(int32_t height) { return kest_fkey_bar_width(height); }

    void show(bool flag) override;
    void layout() override;

    kest_fkey_button* button(int32_t number) const { return buttons_[number - 1]; }

private:
    std::array<kest_fkey_button*, count> buttons_{};
};
