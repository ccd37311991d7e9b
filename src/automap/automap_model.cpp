/*
 * Turns map texts into a grid, a cached bitmap of it and a short animation. A text is decoded at
 * once or, while something moves, queued; animation_tick() brings the offsets and the level
 * counter back to 0 and then takes the next text. draw() only reads this state, so the cached
 * bitmap has to be repainted whenever the grid, the cell size, the colours or the playing state
 * change.
 */
#include "automap/automap_model.h"

#include <algorithm>

#include "automap/compass.h"
#include "automap/map_painter.h"
#include "automap/map_text_decoder.h"
#include "core/debug_log.h"
#include "core/random.h"

namespace {

// The slide of a movement character "A".."H" (north, east, south, west,
// northeast, southeast, southwest, northwest), in units of 2 * cs.
struct slide {
    int32_t x, y;
};
// draw() subtracts the offset, so a positive y puts the map higher. After a step north at cell
// size 9 the new map starts 18 pixels too high and slides down into place.
const slide slides[8] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};

// Moves value toward 0 by step without crossing it.
int32_t toward_zero(int32_t value, int32_t step) {
    if (value > 0) return std::max(value - step, 0);
    if (value < 0) return std::min(value + step, 0);
    return 0;
}

}  // namespace

kest_automap_model::kest_automap_model(int32_t cell_size, const kest_terrain_color_table* colors)
    : colors_(colors), cs_(clamp_cell_size(cell_size)), map_(kest_automap_map_side(cs_), kest_automap_map_side(cs_)),
      random_([](int32_t range) { return rnd(range); }) {}

int32_t kest_automap_model::clamp_cell_size(int32_t cs) {
    // Made odd before clamping; both limits are odd, so the result stays odd. 8 becomes 9, and 40
    // becomes 41 and then 31.
    cs |= 1;
    return std::clamp(cs, min_cell_size, max_cell_size);
}

// --- map texts ---

void kest_automap_model::queue_socket_data(const char* text, int32_t length) {
    // A null text or a negative length counts as an empty text and still goes through the steps
    // below.
    if (!text || length < 0) length = 0;
    if (!animating()) {
        display_socket_data(text, length);
        return;
    }
    if (length > max_queued_length) {
        if (debug_level > 1) debug_printf("queue_socket_data() - automap too big, got len %d.\n", length);
        length = max_queued_length;
    }
    if (static_cast<int32_t>(queue_.size()) >= max_queued_texts) {
        if (debug_level > 1) debug_printf("queue_socket_data() - automap queue full, oldest map dropped.\n");
        queue_.pop_front();
    }
    queue_.emplace_back(text ? text : "", static_cast<size_t>(length));
}

void kest_automap_model::display_socket_data(const char* text, int32_t length) {
    kest_map_text_result result = kest_decode_map_text(text, length, grid_);
    // The bitmap is repainted before the motion starts, because it is the new map that slides in,
    // not the old one.
    repaint_map();
    start_motion(result.movement, result.level);
}

void kest_automap_model::start_motion(int32_t movement, int32_t level) {
    offset_x_ = offset_y_ = 0;
    if (movement >= 'A' && movement <= 'H') {
        offset_x_ = slides[movement - 'A'].x * 2 * cs_;
        offset_y_ = slides[movement - 'A'].y * 2 * cs_;
    }
    if (level == 'A') {
        // 'A' grows the square from 1 until it passes 9, 'B' shrinks it from 9 to 0; at normal
        // speed either takes nine ticks.
        level_counter_ = 1;
        level_direction_ = 1;
    } else if (level == 'B') {
        level_counter_ = 9;
        level_direction_ = 2;
    } else if (level >= 0) {
        level_direction_ = level - 64;
    }
    // Set even when nothing moves: the next tick is what looks at the queue and lets the speed-up
    // fall.
    animation_active_ = true;
}

void kest_automap_model::wall_bump(int32_t direction) {
    if (animating() || direction < 0 || direction > 7) return;
    // The opposite sign to a real step and a third of its length: a bump to the north at cell size
    // 9 gives -6, so the map drops 6 pixels and comes back. The range check above also keeps the
    // index inside slides.
    offset_x_ = -(slides[direction].x * 2 * cs_ / 3);
    offset_y_ = -(slides[direction].y * 2 * cs_ / 3);
    if (bump_sound_) bump_sound_();
    animation_active_ = true;
}

void kest_automap_model::reset() {
    grid_.clear();
    queue_.clear();
    speed_up_ = 0;
    repaint_map();
}

// --- size and state ---

bool kest_automap_model::set_cell_size(int32_t cs) {
    cs = clamp_cell_size(cs);
    // Compared after clamping, so asking for 8 at size 9 changes nothing and returns false.
    if (cs == cs_) return false;
    cs_ = cs;
    map_ = kest_bitmap(kest_automap_map_side(cs_), kest_automap_map_side(cs_));
    // The offsets are pixels of the old cell size, so a running slide is dropped. The level
    // counter is multiplied by the cell size when drawn and can go on.
    offset_x_ = offset_y_ = 0;
    repaint_map();
    return true;
}

void kest_automap_model::set_playing(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    // mouse_leave() does nothing outside the playing state, so the compass has to be hidden here.
    if (!playing_) compass_visible_ = false, hovered_ = 0;
    repaint_map();
}

void kest_automap_model::repaint_map() { kest_paint_automap(map_, grid_, *colors_, cs_, playing_); }

// --- animation ---

bool kest_automap_model::animation_tick() {
    if (!animation_active_) return false;
    // random_(3) - 1 adds 0 to 2 before the division, which varies the step at some sizes: 2 or 3
    // pixels at cell size 7, but 3 each time at 9, where a slide of 18 takes six ticks. The lower
    // limit of 1 makes sure a slide ends.
    int32_t step = std::max((cs_ + random_(3) - 1) / 3 + speed_up_, 1);
    offset_x_ = toward_zero(offset_x_, step);
    offset_y_ = toward_zero(offset_y_, step);
    int32_t level_step = std::max(speed_up_, 1);
    if (level_direction_ == 1 && level_counter_ != 0) {
        level_counter_ += level_step;
        if (level_counter_ > 9) level_counter_ = 0;
    } else if (level_direction_ == 2 && level_counter_ != 0) {
        level_counter_ = std::max(level_counter_ - level_step, 0);
    }
    if (animating()) return true;
    if (queue_.empty()) {
        speed_up_ = std::max(speed_up_ - 1, 0);
        animation_active_ = false;
        // Still true, so that the resting position is drawn.
        return true;
    }
    // Moved out before the pop, which destroys the queue's own string.
    std::string next = std::move(queue_.front());
    queue_.pop_front();
    display_socket_data(next.data(), static_cast<int32_t>(next.size()));
    // Counts the texts still waiting after this one. With five queued, the speed-up goes 1, 2, 3,
    // 2, 1 as they are taken, and the tick that finds the queue empty brings it to 0.
    if (queue_.size() >= 2) {
        ++speed_up_;
    } else if (speed_up_ > 1) {
        --speed_up_;
    }
    return true;
}

// --- mouse ---

bool kest_automap_model::mouse_enter() {
    if (!playing_) return false;
    compass_visible_ = true;
    hovered_ = 0;
    return true;
}

bool kest_automap_model::mouse_leave() {
    if (!playing_) return false;
    compass_visible_ = false;
    hovered_ = 0;
    return true;
}

bool kest_automap_model::mouse_motion(int32_t x, int32_t y) {
    if (!playing_) return false;
    int32_t direction = kest_automap_direction_at(x, y, view_side(), cs_);
    // Motion without an enter event (the pointer was already inside) shows the compass too.
    bool changed = direction != hovered_ || !compass_visible_;
    hovered_ = direction;
    compass_visible_ = true;
    return changed;
}

const char* kest_automap_model::left_down(int32_t x, int32_t y) {
    if (!playing_) return nullptr;
    return kest_automap_direction_word(kest_automap_direction_at(x, y, view_side(), cs_));
}

// --- drawing the view ---

void kest_automap_model::draw(kest_bitmap& view, const kest_glyph_table* font) const {
    const kest_rgb black(0, 0, 0), white(255, 255, 255);
    view.Clear(black);
    if (!playing_) return;
    int32_t S = view_side();
    if (level_counter_ != 0) {
        for (int32_t i = 0; i < 3; ++i) {
            // Three nested outlines make a line three pixels thick. At cell size 9 the outer
            // square runs from 73 to 91 for counter 1 and from 1 to 163 for counter 9, nearly the
            // whole view of 165.
            int32_t low = S / 2 + i - cs_ * level_counter_, high = S / 2 + cs_ * level_counter_ - i;
            view.DrawLine(low, low, high, low, white);
            view.DrawLine(high, low, high, high, white);
            view.DrawLine(high, high, low, high, white);
            view.DrawLine(low, high, low, low, white);
        }
    } else {
        // Centres the grid on the view. The bitmap is larger than the view, so p is negative and a
        // slide draws on the hidden margin.
        int32_t p = S / 2 - (kest_automap_grid::size * cs_) / 2;
        view.DrawBitmapIgnoreAlpha(map_, p - offset_x_ - 1, p - offset_y_ - 1);
        draw_diamond(view);
    }
    if (compass_visible_) kest_draw_compass(view, exits_, hovered_, font);
}

void kest_automap_model::draw_diamond(kest_bitmap& view) const {
    kest_rgb colour(255, 255, 255);
    if (grid_.room_present(kest_automap_grid::centre, kest_automap_grid::centre)) {
        kest_terrain_shades s;
        colors_->lookup(grid_.get(kest_automap_grid::centre, kest_automap_grid::centre).d0, s);
        // Each channel goes to the far end of its range, so the diamond stands out from the
        // terrain under it: (200, 100, 50) gives (0, 255, 255).
        auto contrast = [](int32_t channel) { return channel < 176 ? 255 : 0; };
        colour = kest_rgb(contrast(s.base.red), contrast(s.base.green), contrast(s.base.blue));
    }
    int32_t M = view_side() / 2;
    // Two diamonds, one inside the other, for a thicker outline; at cell size 9 they reach 4 and 3
    // pixels from the middle.
    for (int32_t h = cs_ / 2; h >= cs_ / 2 - 1 && h >= 0; --h) {
        view.DrawLine(M, M - h, M + h, M, colour);
        view.DrawLine(M + h, M, M, M + h, colour);
        view.DrawLine(M, M + h, M - h, M, colour);
        view.DrawLine(M - h, M, M, M - h, colour);
    }
}
