// kest_status_display: the vital-bars window. It keeps a kest_vital_bars
// model, lays it out for its size in the button font, paints it with the
// bevel edges and shows the tooltip of the bar under the pointer.
#pragma once

#include <string>
#include <vector>

#include "panels/status_display_base.h"
#include "panels/vital_bars.h"

class kest_status_display : public kest_status_display_base {
public:
    kest_status_display(wxWindow* parent, const wxString& name);

    const kest_vital_bars& model() const { return model_; }

    // Each repaints when what it stores changes the picture.
    void set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move, int32_t move_max);
    void set_enemy(const std::string& name, int32_t percent);
    void clear_enemy();
    void set_exp_values(const std::vector<uint32_t>& values);
    // Which bars are drawn; lays out again.
    void set_display_flags(bool vitals, bool exp, bool enemy);
    // Back to the start values; hides the panel.
    void reset_status_display();

    void on_layout(bool size_changed) override;
    void render(kest_bitmap& bitmap) override;
    void on_button_font_changed() override;

private:
    void on_motion(wxMouseEvent& event);

    kest_vital_bars model_;
};
