/*
 * Renders the glyph table for a toolkit font. Each constructor and each setter that changes the
 * font ends in build_glyphs(), because the glyphs are pictures of the font at one face and size
 * and would otherwise no longer match it. build_glyphs() works in three passes: measure, draw,
 * cut.
 */
#include "panels/font.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>

kest_font::kest_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight, bool underline,
                     const wxString& face_name, wxFontEncoding encoding)
    : wxFont(point_size, family, style, weight, underline, face_name, encoding) {
    build_glyphs();
}

kest_font::kest_font(const kest_font& other) : wxFont(other), kest_glyph_table() {
    // The glyph table starts out empty here, so this setting has to be carried over by hand.
    tight_lines = other.tight_lines;
    build_glyphs();
}

void kest_font::set_point_size(int points) {
    SetPointSize(points);
    build_glyphs();
}

bool kest_font::set_face_and_size(const wxString& face_name, int points) {
    // Checked first: the toolkit invalidates the whole font on a face it does not know.
    bool new_face = !face_name.empty() && face_name != GetFaceName() && wxFontEnumerator::IsValidFacename(face_name);
    if (!new_face && points == GetPointSize()) return false;
    if (new_face) SetFaceName(face_name);
    SetPointSize(points);
    build_glyphs();
    return true;
}

// All 95 characters are drawn side by side into one atlas in a single pass,
// then cut into one glyph bitmap each.
void kest_font::build_glyphs() {
    clear_glyphs();
    wxMemoryDC dc;
    dc.SetFont(*this);
    int widths[127] = {};
    int atlas_width = 0, atlas_height = 1;
    for (int c = 32; c <= 126; c++) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(wxString(static_cast<wxChar>(c)), &w, &h);
        widths[c] = std::max(w, 0);
        atlas_width += widths[c];
        atlas_height = std::max<int>(atlas_height, h);
    }

    wxBitmap atlas(std::max(atlas_width, 1), atlas_height, 24);
    dc.SelectObject(atlas);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(*this);
    dc.SetTextForeground(*wxWHITE);
    dc.SetTextBackground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    int x = 0;
    for (int c = 32; c <= 126; c++) {
        // Uses the same running x as the cutting loop below: widths of 4, 5 and 6 put the
        // characters at 0, 4 and 9.
        dc.DrawText(wxString(static_cast<wxChar>(c)), x, 0);
        x += widths[c];
    }
    // The bitmap has to be released from the device context before it is converted.
    dc.SelectObject(wxNullBitmap);

    wxImage image = atlas.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    x = 0;
    for (int c = 32; c <= 126; c++) {
        auto glyph = std::make_unique<kest_bitmap>(widths[c], atlas_height);
        for (int gy = 0; gy < atlas_height; gy++)
            for (int gx = 0; gx < widths[c]; gx++) {
                // Three bytes per pixel, row after row: in an image 700 wide, gy 2, x 10 and gx 3
                // lead to (1400 + 13) * 3 = 4239.
                const unsigned char* p = rgb + (static_cast<size_t>(gy) * image.GetWidth() + x + gx) * 3;
                glyph->SetPixelRGB(gx, gy, p[0], p[1], p[2]);
            }
        set_glyph(static_cast<uint8_t>(c), std::move(glyph));
        x += widths[c];
    }
}
