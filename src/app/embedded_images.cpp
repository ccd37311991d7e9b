/*
 * Finds the built-in PNG files by name, decodes them in memory and keeps the results in global
 * bitmaps owned here. A failed image leaves its pointer null and the rest are still decoded, so
 * users of the globals must check for null.
 */
#include "app/embedded_images.h"

#include <cstring>

#include <wx/image.h>
#include <wx/mstream.h>

#include "core/debug_log.h"

kest_bitmap* embedded_logo_image = nullptr;
kest_bitmap* embedded_lock_icon = nullptr;
kest_bitmap* embedded_status_icons[embedded_status_icon_count] = {};

namespace {

// The caller owns the returned bitmap; null means the data could not be read as a PNG.
kest_bitmap* decode_png(const embedded_png& png) {
    wxMemoryInputStream stream(png.data, png.size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) return nullptr;

    auto* out = new kest_bitmap(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    uint8_t* bgra = out->data();
    size_t count = static_cast<size_t>(out->width()) * out->height();
    for (size_t i = 0; i < count; ++i) {
        // The toolkit keeps colour as packed RGB with alpha in a separate array, while the bitmap
        // takes four bytes in BGRA order. Pixel 2 reads rgb[6] to rgb[8] and fills bgra[8] to
        // bgra[11]; without an alpha array it is fully opaque.
        bgra[4 * i] = rgb[3 * i + 2];
        bgra[4 * i + 1] = rgb[3 * i + 1];
        bgra[4 * i + 2] = rgb[3 * i];
        bgra[4 * i + 3] = alpha ? alpha[i] : 0xff;
    }
    return out;
}

// A missing name and a failed decode end in the same log line. all_ok is only ever lowered, so one
// failure survives later successes.
kest_bitmap* decode_named(const char* name, bool& all_ok) {
    for (int i = 0; i < embedded_png_count; ++i) {
        if (strcmp(embedded_pngs[i].name, name) != 0) continue;
        kest_bitmap* image = decode_png(embedded_pngs[i]);
        if (image) return image;
        break;
    }
    if (debug_level >= 1) debug_printf("Error in decode_embedded_images(), unable to decode image '%s'.\n", name);
    all_ok = false;
    return nullptr;
}

}  // namespace

bool decode_embedded_images() {
    bool all_ok = true;
    // Freeing first lets the function run again without leaking, but pointers copied from the
    // globals earlier are then stale.
    delete embedded_logo_image;
    embedded_logo_image = decode_named("logo", all_ok);
    delete embedded_lock_icon;
    embedded_lock_icon = decode_named("lock_icon", all_ok);
    for (int i = 0; i < embedded_status_icon_count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "status_icon_%d", i + 1);
        delete embedded_status_icons[i];
        embedded_status_icons[i] = decode_named(name, all_ok);
    }
    return all_ok;
}
