#include <gtest/gtest.h>

#include <wx/image.h>

#include "app/embedded_images.h"

TEST(embedded_images, all_seven_decode_at_their_sizes_with_alpha) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(decode_embedded_images());

    ASSERT_NE(embedded_logo_image, nullptr);
    EXPECT_EQ(embedded_logo_image->width(), 172);
    EXPECT_EQ(embedded_logo_image->height(), 43);
    EXPECT_EQ(embedded_logo_image->GetAlpha(86, 21), 255);

    ASSERT_NE(embedded_lock_icon, nullptr);
    EXPECT_EQ(embedded_lock_icon->width(), 21);
    EXPECT_EQ(embedded_lock_icon->height(), 21);

    for (kest_bitmap* icon : embedded_status_icons) {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width(), 17);
        EXPECT_EQ(icon->height(), 17);
        // Pictures on a transparent ground: clear corners, an opaque coloured centre.
        EXPECT_EQ(icon->GetAlpha(0, 0), 0);
        EXPECT_EQ(icon->GetAlpha(8, 8), 255);
    }
    // The five icons are told apart by colour.
    EXPECT_NE(embedded_status_icons[0]->GetPixel(8, 8), embedded_status_icons[1]->GetPixel(8, 8));
    // The first one is red.
    kest_rgb red = embedded_status_icons[0]->GetPixel(8, 8);
    EXPECT_GT(red.red, red.green + 60);
}
