/*
 * Stores the new rectangle or flag before calling the subclass's hook, which can therefore read
 * it.
 */
#include "panels/transparent_window.h"

void kest_transparent_window::set_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    layout();
}

void kest_transparent_window::set_shown(bool flag) {
    shown_ = flag;
    show(flag);
}
