/*
 * Converts pixel by pixel between wx images, which keep three bytes per pixel in RGB order and
 * alpha in a separate plane, and kest_bitmap, which keeps four bytes with blue first and alpha
 * last. Both directions copy the pixels into a new object.
 */
#include "panels/bitmap_image.h"

kest_bitmap kest_bitmap_from_image(const wxImage& image) {
    if (!image.IsOk()) return kest_bitmap(0, 0);
    kest_bitmap bitmap(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    uint8_t* out = bitmap.data();
    size_t pixels = static_cast<size_t>(bitmap.width()) * bitmap.height();
    for (size_t i = 0; i < pixels; i++) {
        // Pixel 1, for example, reads rgb[3..5] and writes out[4..7], with red and blue swapped.
        out[i * 4 + 0] = rgb[i * 3 + 2];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3 + 0];
        out[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    return bitmap;
}

wxImage kest_bitmap_to_image(const kest_bitmap& bitmap) {
    if (bitmap.width() < 1 || bitmap.height() < 1) return wxImage();
    // False skips clearing the new image, since the loop writes every pixel.
    wxImage image(bitmap.width(), bitmap.height(), false);
    unsigned char* rgb = image.GetData();
    const uint8_t* in = bitmap.data();
    size_t pixels = static_cast<size_t>(bitmap.width()) * bitmap.height();
    for (size_t i = 0; i < pixels; i++) {
        rgb[i * 3 + 0] = in[i * 4 + 2];
        rgb[i * 3 + 1] = in[i * 4 + 1];
        rgb[i * 3 + 2] = in[i * 4 + 0];
    }
    return image;
}
