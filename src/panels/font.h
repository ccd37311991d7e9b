// kest_font: a toolkit font plus its glyphs, rendered once per size so that
// drawing text is a run of small bitmap blends. Glyphs exist for the printable
// codes 32..126; each is the character drawn white on black, as wide as its
// advance and as high as the font's line.
#pragma once

#include <wx/font.h>

#include "draw/glyph_table.h"

class kest_font : public wxFont, public kest_glyph_table {
public:
    kest_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight, bool underline = false,
              const wxString& face_name = wxEmptyString, wxFontEncoding encoding = wxFONTENCODING_DEFAULT);
    // Shares the toolkit font; the glyphs are rendered again.
    kest_font(const kest_font& other);
    kest_font& operator=(const kest_font&) = delete;

    // Changes the size and renders the glyphs again.
    void set_point_size(int points);
    // Takes the face when the system has it (an empty or unknown one keeps the
    // face in use) and the size, and renders the glyphs again; false when
    // neither changed.
    bool set_face_and_size(const wxString& face_name, int points);

private:
    void build_glyphs();
};
