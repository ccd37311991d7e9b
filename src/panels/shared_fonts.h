// The two process-wide fonts (9 points, fixed pitch, created on first use and
// kept until the process ends) and the announcements that go to every
// embedded window when they, the button theme or the tooltip switch change.
#pragma once

#include "panels/font.h"

// Used by every text control.
kest_font& get_text_font();
// Used by status panels, buttons and popups.
kest_font& get_button_font();

// Each does nothing when the value is unchanged; otherwise it changes the font
// (glyphs rendered again) and calls on_text_font_changed / on_button_font_changed
// on every embedded window.
void set_text_font_size(int points);
void set_text_font_tight_lines(bool flag);
void set_button_font_size(int points);
// The face (when the system has it; else the face stays) and the size.
void set_text_font_face_and_size(const wxString& face_name, int points);
void set_button_font_face_and_size(const wxString& face_name, int points);
void notify_button_theme_changed();

// The tooltip switch (on at start): stored, then every window's tooltip is re-applied.
void set_tooltips_enabled(bool flag);
bool kest_tooltips_enabled();
