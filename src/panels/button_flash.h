// The flash every flashable button can run: a GUI timer counted for 20
// firings 200 ms apart sets the phase to 1 (white frame) on even firings and
// 2 (black frame) on odd ones; the last firing sets 0 and gives the timer back.
// A flash during a flash starts the count again.
#pragma once

#include <cstdint>
#include <functional>

#include "draw/bitmap.h"

class kest_gui_timer;

class kest_button_flash {
public:
    static constexpr int32_t firings = 20;
    static constexpr int32_t period_ms = 200;

    // repaint is called after every phase change.
    explicit kest_button_flash(std::function<void()> repaint) : repaint_(std::move(repaint)) {}
    ~kest_button_flash();
    kest_button_flash(const kest_button_flash&) = delete;
    kest_button_flash& operator=(const kest_button_flash&) = delete;

    void start();
    // 0 none, 1 white, 2 black.
    int32_t phase() const { return phase_; }
    // Draws the frame of the current phase over a finished button image.
    void paint(kest_bitmap& bitmap) const;

private:
    static void on_tick(void* self, kest_gui_timer* timer);

    std::function<void()> repaint_;
    kest_gui_timer* timer_ = nullptr;
    int32_t phase_ = 0;
};
