/*
 * Holds the text font, the button font and the tooltip switch, and tells every embedded window
 * when one of them changes. Each setter stores the new value before it announces it, because
 * windows read the shared value back from inside the callback.
 */
#include "panels/shared_fonts.h"

#include "panels/embedded_window.h"

namespace {

bool tooltips_on = true;

kest_font* make_shared_font() {
    // Never freed: the shared fonts live as long as the process.
    return new kest_font(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);
}

}  // namespace

// The function-local static creates the font on the first call. The two getters hold separate
// objects that merely start out alike, so resizing one leaves the other as it was.
kest_font& get_text_font() {
    static kest_font* font = make_shared_font();
    return *font;
}

kest_font& get_button_font() {
    static kest_font* font = make_shared_font();
    return *font;
}

void set_text_font_size(int points) {
    kest_font& font = get_text_font();
    if (font.GetPointSize() == points) return;
    font.set_point_size(points);
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_text_font_changed(); });
}

void set_text_font_tight_lines(bool flag) {
    kest_font& font = get_text_font();
    if (font.tight_lines == flag) return;
    font.tight_lines = flag;
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_text_font_changed(); });
}

void set_button_font_size(int points) {
    kest_font& font = get_button_font();
    if (font.GetPointSize() == points) return;
    font.set_point_size(points);
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_button_font_changed(); });
}

// A false result from the font ends the call without any announcement, sparing every window a
// needless rebuild.
void set_text_font_face_and_size(const wxString& face_name, int points) {
    if (!get_text_font().set_face_and_size(face_name, points)) return;
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_text_font_changed(); });
}

void set_button_font_face_and_size(const wxString& face_name, int points) {
    if (!get_button_font().set_face_and_size(face_name, points)) return;
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_button_font_changed(); });
}

// Changes nothing itself. The new theme must already be current, since buttons rebuild their
// images from it during this call.
void notify_button_theme_changed() {
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->on_button_theme_changed(); });
}

// Runs through all windows even when the flag is unchanged.
void set_tooltips_enabled(bool flag) {
    tooltips_on = flag;
    kest_for_each_embedded_window([](kest_embedded_window* w) { w->apply_tooltip(); });
}

bool kest_tooltips_enabled() { return tooltips_on; }
