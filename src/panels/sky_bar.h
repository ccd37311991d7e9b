// kest_sky_bar: the small window inside the status bar that shows the sky
// (kest_sky_picture) with its tooltip. It repaints only when new sky data arrives.
#pragma once

#include "panels/embedded_window.h"
#include "panels/sky_picture.h"

class kest_sky_bar : public kest_embedded_window {
public:
    // Created 20 x 20 with no border; the tooltip says what it shows.
    explicit kest_sky_bar(wxWindow* parent);

    void set_sky(bool outdoors, bool sky_visible, bool overcast, int32_t ignored_value, int32_t minutes);
    const kest_sky_picture& picture() const { return picture_; }

    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override { picture_.render(bitmap); }

private:
    kest_sky_picture picture_;
};
