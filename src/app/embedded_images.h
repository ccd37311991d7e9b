// The seven PNG images the client carries inside the binary (built from
// src/app/images/*.png), decoded once at start-up into bitmaps with their alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/bitmap.h"

constexpr int32_t embedded_status_icon_count = 5;

// Null until decode_embedded_images() ran (and null for an image that failed).
extern kest_bitmap* embedded_logo_image;   // 172 x 43, the main window's background painter
extern kest_bitmap* embedded_lock_icon;    // 21 x 21 grey padlock, the status bar's scroll lock
extern kest_bitmap* embedded_status_icons[embedded_status_icon_count];  // 17 x 17 each, status panels

// Decodes every image; needs the PNG image handler registered. False (and
// "Error in decode_embedded_images(), ..." logged) when one could not be decoded.
bool decode_embedded_images();

// The PNG files as the build embedded them.
struct embedded_png {
    const char* name;
    const unsigned char* data;
    size_t size;
};
extern const embedded_png embedded_pngs[];
extern const int embedded_png_count;
