// kest_transparent_window: a rectangle inside a parent window that owns and
// places a group of embedded windows (button bars, the popup manager, tabbed
// and channel windows) without being a window itself.
#pragma once

#include <cstdint>

class wxWindow;

class kest_transparent_window {
public:
    explicit kest_transparent_window(wxWindow* parent) : parent_(parent) {}
    virtual ~kest_transparent_window() = default;

    // Show or hide every owned window.
    virtual void show(bool flag) = 0;
    // Place the owned windows inside the rectangle.
    virtual void layout() = 0;

    void set_rect(int32_t x, int32_t y, int32_t width, int32_t height);
    void set_shown(bool flag);

    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool shown() const { return shown_; }
    wxWindow* parent() const { return parent_; }

private:
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 10;
    int32_t height_ = 10;
    bool shown_ = true;
    wxWindow* parent_;
};
