// kest_automap_renderer: the window that shows the automap view. It feeds
// the model (automap_model.h) the mouse and shows what the model draws; a
// click on a compass arrow hands the direction's word to the walk handler,
// which sends it as a typed command.
#pragma once

#include <functional>

#include "automap/automap_model.h"
#include "panels/embedded_window.h"

class kest_automap_renderer : public kest_embedded_window {
public:
    kest_automap_renderer(wxWindow* parent, const wxString& name, int32_t cell_size);

    kest_automap_model& model() { return model_; }
    void set_walk_handler(std::function<void(const char* word)> handler) { walk_ = std::move(handler); }

    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override;

private:
    void on_enter(wxMouseEvent& event);
    void on_leave(wxMouseEvent& event);
    void on_motion(wxMouseEvent& event);
    void on_left_down(wxMouseEvent& event);

    kest_automap_model model_;
    std::function<void(const char*)> walk_;
};
