/*
 * Draws a strip of sky for a given minute of the day. Stars, sun and moon have fixed places on a
 * band twice as wide as the bitmap, and the time shifts them all rightwards by one common offset,
 * so about half the band is in view at once. The same time sets the daylight level, which colours
 * the background, fades the stars and limits how dark a glow may get. Until data arrives, or when
 * the sky can't be seen, only a black strip with two side lines is drawn.
 */
#include "panels/sky_picture.h"

#include <algorithm>

#include "core/random.h"

namespace {

const kest_rgb white(255, 255, 255);

// Dawn brightens from 6:00 to 7:15, dusk darkens from 18:45 to 20:00.
constexpr int32_t dawn_start = 360, dawn_end = 435, dusk_start = 1125, dusk_end = 1200;
// Must equal the length of both the dawn and the dusk span, or the brightness would jump at their
// ends.
constexpr int32_t ramp_minutes = 75;

// A ramp up to 255 and back down: m in 0..510 folded at 256.
int32_t fold(int32_t m) { return m >= 256 ? 510 - m : m; }

// The lower limits are the channels of sky_colour(e), so a star or glow is never darker than the
// sky behind it.
kest_rgb at_least_sky(int32_t red, int32_t green, int32_t blue, int32_t e) {
    return kest_rgb(std::max(red, e / 3), std::max(green, 2 * e / 3), std::max(blue, e));
}

// Positions on the band twice the bar's width wrap around once.
int64_t wrap(int64_t x, int64_t band) { return x > band ? x - band : x; }

}  // namespace

// Without a generator the global one is used. The order of the draws matters: changing it gives a
// different sky for the same generator sequence.
kest_sky_picture::kest_sky_picture(Random* random) {
    auto next = [&]() { return random ? random->next() : kest_random_next(); };
    auto pick = [&](int32_t range) { return random ? random->rnd(range) : rnd(range); };
    auto fraction = [&]() { return random ? random->uniform() : uniform(); };
    for (kest_sky_star& s : stars_) {
        s.x_fraction = fraction();
        s.y_fraction = fraction();
        // One star in four on average. Its green and blue fall off steeply, while the others stay
        // near white: with b = 200 and a pick of 100, green is 125 here and 175 in the other
        // branch.
        bool reddish = (next() & 3) == 0;
        int32_t b = pick(64) + 191;
        if (reddish) {
            s.red = b;
            s.green = (b + 3 * pick(b)) / 4;
            s.blue = (s.green + 3 * pick(s.green)) / 4;
        } else {
            s.blue = b;
            s.green = (pick(b) + 3 * b) / 4;
            s.red = (pick(s.green) + 3 * s.green) / 4;
        }
    }
}

void kest_sky_picture::set_sky(bool outdoors, bool sky_visible, bool overcast, int32_t ignored_value,
                               int32_t minutes) {
    has_data_ = true;
    outdoors_ = outdoors;
    sky_visible_ = sky_visible;
    overcast_ = overcast;
    ignored_value_ = ignored_value;
    // Keeps the time within 0 to 1439, so the offset stays below one band length and a single wrap
    // is enough.
    minutes_ = std::clamp(minutes, 0, minutes_per_day - 1);
}

const char* kest_sky_picture::tooltip() const {
    if (!has_data_) return "The current view of the sky is displayed here.";
    if (!sky_visible_) return "You can't see the sky from here.";
    if (overcast_) return outdoors_ ? "It is cloudy and overcast." : "You can see the overcast sky from here.";
    return outdoors_ ? "The sky is clear." : "You can see the clear sky from here.";
}

// Also the divisor in draw_stars(), so it must not become 0.
int32_t kest_sky_picture::max_brightness() const { return (overcast_ || !outdoors_) ? 208 : 255; }

// Scales d by the time of day: with d = 255, both 6:30 (390) and 19:30 (1170) give 30 * 255 / 75 =
// 102.
int32_t kest_sky_picture::daylight(int32_t t, int32_t d) {
    if (t < dawn_start || t >= dusk_end) return 0;
    if (t < dawn_end) return (t - dawn_start) * d / ramp_minutes;
    if (t < dusk_start) return d;
    return (dusk_end - t) * d / ramp_minutes;
}

kest_rgb kest_sky_picture::sky_colour(int32_t e) { return kest_rgb(e / 3, 2 * e / 3, e); }

void kest_sky_picture::draw_glows(kest_bitmap& bitmap, int32_t e, const kest_rgb& sky) const {
    const int32_t a = bitmap.width(), h = bitmap.height(), t = minutes_;
    if (t >= 330 && t <= 479) {
        // Rises and falls once within the window: 0 at 330, the peak of 255 at 405, and 4 at 479.
        // The evening glow does the same, peaking at 1140.
        int32_t m = fold(510 * (t - 330) / 150);
        bitmap.DrawXGradientRectangle(0, 0, a / 8, h - 1, at_least_sky(m, m / 2, m / 3, e), sky);
    }
    if (t >= 1050 && t <= 1229) {
        int32_t m = fold(510 * (1230 - t) / 180);
        bitmap.DrawXGradientRectangle(a - a / 8, 0, a - 1, h - 1, sky, at_least_sky(m, m / 2, m / 3, e));
    }
}

void kest_sky_picture::draw_stars(kest_bitmap& bitmap, int64_t offset, int32_t d, int32_t e) const {
    const int64_t a = bitmap.width(), h = bitmap.height();
    // Star strength is what daylight leaves over. At night u equals d and stars have their full
    // colour; at full day u is 0 and they merge into the sky. With d = 255 and e = 102, a red of
    // 200 becomes 153 * 200 / 255 = 120.
    int32_t u = d - e;
    if (overcast_ || !outdoors_) u /= 2;
    for (const kest_sky_star& s : stars_) {
        int64_t x = wrap(offset + static_cast<int64_t>(2 * a * s.x_fraction), 2 * a);
        if (x >= a) continue;
        int64_t y = static_cast<int64_t>(2 * h * s.y_fraction);
        bitmap.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                        at_least_sky(u * s.red / d, u * s.green / d, u * s.blue / d, e));
    }
}

void kest_sky_picture::draw_sun_and_moon(kest_bitmap& bitmap, int64_t offset) const {
    const int64_t a = bitmap.width();
    const int32_t h = bitmap.height();
    const int32_t y = h / 2;
    const double r = h / 5;
    // Sun and moon are 1440 / 1440 of the width apart, half the band, so one comes in as the other
    // leaves. For width 200 the sun is at 285 + 200 - 400 = 85 at noon, and the moon is at 85 at
    // midnight.
    int32_t sun_x = static_cast<int32_t>(wrap(a * 2052 / minutes_per_day + offset, 2 * a));
    int32_t moon_x = static_cast<int32_t>(wrap(a * 612 / minutes_per_day + offset, 2 * a));
    bool clear_outdoors = outdoors_ && !overcast_;
    // Each disc is drawn one pixel larger in the rim colour first, then covered by its face.
    bitmap.DrawFilledCircle(sun_x, y, r + 1, clear_outdoors ? kest_rgb(255, 255, 0) : kest_rgb(208, 208, 208));
    bitmap.DrawFilledCircle(sun_x, y, r, clear_outdoors ? white : kest_rgb(224, 224, 224));
    bitmap.DrawFilledCircle(moon_x, y, r + 1, clear_outdoors ? kest_rgb(192, 192, 192) : kest_rgb(128, 128, 128));
    bitmap.DrawFilledCircle(moon_x, y, r, clear_outdoors ? white : kest_rgb(192, 192, 192));
}

void kest_sky_picture::render(kest_bitmap& bitmap) const {
    const int32_t a = bitmap.width(), h = bitmap.height();
    if (!has_data_ || !sky_visible_) {
        bitmap.Clear(kest_rgb(0, 0, 0));
        const kest_rgb frame = has_data_ ? kest_rgb(160, 160, 160) : white;
        bitmap.DrawLine(0, 0, 0, h - 1, frame);
        bitmap.DrawLine(a - 1, 0, a - 1, h - 1, frame);
        return;
    }
    const int64_t offset = 2 * static_cast<int64_t>(a) * minutes_ / minutes_per_day;
    const int32_t d = max_brightness();
    const int32_t e = daylight(minutes_, d);
    const kest_rgb sky = sky_colour(e);
    // Back to front: sky, glows, stars, then sun and moon over the stars, and the side lines last
    // so nothing covers them.
    bitmap.Clear(sky);
    draw_glows(bitmap, e, sky);
    draw_stars(bitmap, offset, d, e);
    draw_sun_and_moon(bitmap, offset);
    bitmap.DrawLine(0, 0, 0, h - 1, white);
    bitmap.DrawLine(a - 1, 0, a - 1, h - 1, white);
}
