// kest_automap_model: everything the automap renderer does that needs no
// window. It holds the grid, the cell size, the cached map bitmap, the queue
// of map texts waiting for an animation to end, the slide, jolt and level
// animations, and the mouse state; it draws the view into a kest_bitmap.
//
// The renderer window (automap_renderer.h) feeds it timer ticks and mouse
// events and shows what draw() paints.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "automap/map_grid.h"
#include "automap/terrain_colors.h"
#include "draw/bitmap.h"
#include "draw/glyph_table.h"

class kest_automap_model {
public:
    // Cell sizes in pixels: odd, 5 at least. The largest keeps the map bitmap
    // (23 * cs + 1 square) near 2 MB and the view (18 * cs + 3) on any screen,
    // whatever a configuration file or a command asks for.
    static constexpr int32_t min_cell_size = 5;
    static constexpr int32_t max_cell_size = 31;
    // A queued text keeps at most this many bytes.
    static constexpr int32_t max_queued_length = 4079;
    // Texts waiting behind an animation; when full the oldest is dropped.
    static constexpr int32_t max_queued_texts = 32;

    // rnd(range) gives 1..range; the process generator by default (tests pass their own).
    using random_fn = std::function<int32_t(int32_t)>;

    explicit kest_automap_model(int32_t cell_size, const kest_terrain_color_table* colors = &kest_terrain_colors());

    // Odd (lowest bit set) and within min_cell_size..max_cell_size.
    static int32_t clamp_cell_size(int32_t cs);

    // --- map texts ---
    // Decodes at once when no animation runs; otherwise queues a copy (cut to max_queued_length).
    void queue_socket_data(const char* text, int32_t length);
    // Resets the grid, decodes, repaints the map bitmap and starts the slide or level animation.
    void display_socket_data(const char* text, int32_t length);
    // A bump against a wall, direction 0..7 = north, east, south, west,
    // northeast, southeast, southwest, northwest; ignored while an animation
    // runs. The map jolts away and the tick brings it back.
    void wall_bump(int32_t direction);
    // Empty grid, no queue, no speed-up, map repainted.
    void reset();

    // --- size ---
    // Each returns whether the size changed; a change rebuilds and repaints the map bitmap.
    bool set_cell_size(int32_t cs);
    bool increase() { return set_cell_size(cs_ + 2); }
    bool decrease() { return set_cell_size(cs_ - 2 < min_cell_size ? min_cell_size : cs_ - 2); }
    int32_t cell_size() const { return cs_; }
    // The square the renderer shows: 18 * cs + 3 pixels.
    int32_t view_side() const { return view_side_for(cs_); }
    static int32_t view_side_for(int32_t cs) { return 18 * clamp_cell_size(cs) + 3; }

    // --- state from the session ---
    // Outside the playing state the map and the view are black and the mouse does nothing.
    void set_playing(bool playing);
    bool playing() const { return playing_; }
    void set_exits(int32_t mask) { exits_ = mask; }
    // The colour table changed: paint the map again.
    void repaint_map();

    // --- animation ---
    // One 20 ms step; true when the view must be drawn again.
    bool animation_tick();
    bool animating() const { return offset_x_ != 0 || offset_y_ != 0 || level_counter_ != 0; }
    // True from a move or bump until the tick that ends the animation (and
    // empties the queue): only then does anything need animation_tick().
    bool animation_active() const { return animation_active_; }

    // --- mouse (x, y within the view) ---
    // Enter and leave show and hide the compass; each returns whether to refresh.
    bool mouse_enter();
    bool mouse_leave();
    bool mouse_motion(int32_t x, int32_t y);
    // The command word to send for a left click there, or null.
    const char* left_down(int32_t x, int32_t y);

    // Draws the view (view_side() square) into the bitmap; the compass labels use the font when given.
    void draw(kest_bitmap& view, const kest_glyph_table* font) const;

    // For tests and benchmarks.
    const kest_automap_grid& grid() const { return grid_; }
    const kest_bitmap& map_bitmap() const { return map_; }
    int32_t offset_x() const { return offset_x_; }
    int32_t offset_y() const { return offset_y_; }
    int32_t level_counter() const { return level_counter_; }
    int32_t speed_up() const { return speed_up_; }
    int32_t queued() const { return static_cast<int32_t>(queue_.size()); }
    int32_t hovered() const { return hovered_; }
    bool compass_visible() const { return compass_visible_; }
    void set_random(random_fn fn) { random_ = std::move(fn); }
    // Called for each wall bump that shows (the bump sound).
    void set_wall_bump_sound(std::function<void()> fn) { bump_sound_ = std::move(fn); }

private:
    void start_motion(int32_t movement, int32_t level);
    void draw_diamond(kest_bitmap& view) const;

    const kest_terrain_color_table* colors_;
    kest_automap_grid grid_;
    int32_t cs_;
    kest_bitmap map_;
    bool playing_ = false;

    int32_t offset_x_ = 0, offset_y_ = 0;  // pixels; positive y shows the map higher up
    int32_t level_counter_ = 0;            // 0 none, 1..9
    int32_t level_direction_ = 0;          // 1 grows, 2 shrinks
    bool animation_active_ = false;
    int32_t speed_up_ = 0;
    std::deque<std::string> queue_;

    bool compass_visible_ = false;
    int32_t hovered_ = 0;
    int32_t exits_ = 0;

    random_fn random_;
    std::function<void()> bump_sound_;
};
