// The picture of the sky bar: a band of sky twice as wide as the bar that
// moves by one width every twelve hours, lit by the time of day, with dawn and
// dusk glows, 200 fixed stars, the sun and the moon, dimmed when overcast or
// seen from indoors. A plain model that paints into a kest_bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "draw/bitmap.h"

class Random;

struct kest_sky_star {
    double x_fraction = 0;  // [0, 1) of twice the bar's width
    double y_fraction = 0;  // [0, 1) of twice the bar's height
    int32_t red = 0, green = 0, blue = 0;
};

class kest_sky_picture {
public:
    static constexpr int32_t star_count = 200;
    static constexpr int32_t minutes_per_day = 1440;

    // The stars are drawn from the generator given, or from the process-wide one.
    explicit kest_sky_picture(Random* random = nullptr);

    // Minutes outside 0..1439 are clamped. Sets the tooltip text.
    void set_sky(bool outdoors, bool sky_visible, bool overcast, int32_t ignored_value, int32_t minutes);
    bool has_data() const { return has_data_; }
    int32_t minutes() const { return minutes_; }
    // The tooltip for the current sky.
    const char* tooltip() const;

    void render(kest_bitmap& bitmap) const;

    // Daylight level 0..max_brightness at a minute, and the sky colour it gives.
    static int32_t daylight(int32_t minutes, int32_t max_brightness);
    static kest_rgb sky_colour(int32_t daylight);
    int32_t max_brightness() const;
    const kest_sky_star& star(int32_t i) const { return stars_[i]; }

private:
    void draw_glows(kest_bitmap& bitmap, int32_t e, const kest_rgb& sky) const;
    void draw_stars(kest_bitmap& bitmap, int64_t offset, int32_t d, int32_t e) const;
    void draw_sun_and_moon(kest_bitmap& bitmap, int64_t offset) const;

    kest_sky_star stars_[star_count];
    bool has_data_ = false;
    bool outdoors_ = false;
    bool sky_visible_ = false;
    bool overcast_ = false;
    int32_t ignored_value_ = 0;
    int32_t minutes_ = 0;
};
