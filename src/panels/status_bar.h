// kest_status_bar: the status bar window. It keeps a kest_status_bar_model,
// owns the sky bar placed inside it, shows tooltips for what is under the
// pointer and unlocks the main display's scrolling on a click on the padlock.
#pragma once

#include <functional>
#include <string>

#include "panels/sky_bar.h"
#include "panels/status_bar_model.h"
#include "panels/status_display_base.h"

class kest_status_bar : public kest_status_display_base {
public:
    // Whether the main display's scrolling is locked, and how to unlock it.
    struct scroll_lock_access {
        std::function<bool()> is_locked;
        std::function<void()> unlock;
    };

    kest_status_bar(wxWindow* parent, const wxString& name, const kest_status_bar_images& images,
                    scroll_lock_access scroll_lock);

    kest_sky_bar* sky_bar() const { return sky_bar_; }
    const kest_status_bar_model& model() const { return model_; }

    void set_ping(int32_t milliseconds);
    void set_sky_and_time(const std::string& time_text, bool outdoors, bool sky_visible, bool overcast,
                          int32_t ignored_value, int32_t minutes);
    void set_status_icons(const int32_t flags[kest_status_bar_model::icon_count]);
    // Ping 0, no text and icons; hides the status bar; the sky bar shown as sky_bar_wanted says.
    void reset_status_bar(bool sky_bar_wanted);

    void on_layout(bool size_changed) override;
    void render(kest_bitmap& bitmap) override;
    void on_button_font_changed() override;

private:
    bool scroll_locked() const { return scroll_lock_.is_locked && scroll_lock_.is_locked(); }
    void on_motion(wxMouseEvent& event);
    void on_left_down(wxMouseEvent& event);

    kest_status_bar_model model_;
    kest_status_bar_images images_;
    scroll_lock_access scroll_lock_;
    kest_sky_bar* sky_bar_ = nullptr;
};
