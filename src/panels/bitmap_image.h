// Moving pictures between kest_bitmap and the toolkit's images: the only
// place where a drawn bitmap meets wx.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include "draw/bitmap.h"

// A bitmap of the image's size with its colours; alpha from the image's alpha
// channel, or 255 where it has none.
kest_bitmap kest_bitmap_from_image(const wxImage& image);
// An RGB image of the bitmap's colours (alpha is not carried).
wxImage kest_bitmap_to_image(const kest_bitmap& bitmap);
