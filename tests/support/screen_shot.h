// What the X server shows, read as a person's screenshot would be, and the
// colour checks the window tests make on it.
//
// Glyphs are antialiased, and how many pixels of a glyph carry the exact text
// colour depends on the machine's fonts and renderer. So text is counted as
// "ink": pixels that lie on the line from the background colour to the text
// colour, at least half way, within a tolerance. A legible glyph of any font
// has several such pixels, so a threshold of about one pixel per glyph holds
// on every machine while still failing when the text is missing or coloured
// wrongly.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace screen_test {

struct colour {
    int r, g, b;
};

struct area {
    int x, y, width, height;
};

struct screen_shot {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes per pixel, rows from the top

    // Reads the whole root window through ImageMagick as a binary PPM.
    static screen_shot take() {
        screen_shot shot;
        std::string path = "/tmp/ormhold_screen_" + std::to_string(getpid()) + ".ppm";
        std::string command = "import -window root -depth 8 ppm:" + path;
        if (std::system(command.c_str()) != 0) return shot;
        FILE* file = fopen(path.c_str(), "rb");
        if (file) {
            int max_value = 0;
            if (fscanf(file, "P6 %d %d %d", &shot.width, &shot.height, &max_value) == 3 && max_value == 255 &&
                fgetc(file) != EOF) {
                shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
                if (fread(shot.rgb.data(), 1, shot.rgb.size(), file) != shot.rgb.size()) shot.rgb.clear();
            }
            fclose(file);
        }
        unlink(path.c_str());
        return shot;
    }

    bool ok() const { return width > 0 && rgb.size() == static_cast<size_t>(width) * height * 3; }
    bool contains(const area& a) const {
        return a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height;
    }
    colour at(int x, int y) const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) +
                                 (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

// True when every channel is within the tolerance.
inline bool near(colour a, colour b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// True when the pixel is text of colour `ink` drawn over `background` with at
// least `min_coverage` of full coverage: the pixel's distance from the blend
// of the two at its own coverage must stay within the tolerance.
inline bool is_ink(colour pixel, colour ink, colour background, double min_coverage = 0.5, double tolerance = 24) {
    double dr = ink.r - background.r, dg = ink.g - background.g, db = ink.b - background.b;
    double length2 = dr * dr + dg * dg + db * db;
    if (length2 == 0) return false;
    double pr = pixel.r - background.r, pg = pixel.g - background.g, pb = pixel.b - background.b;
    double coverage = (pr * dr + pg * dg + pb * db) / length2;
    if (coverage < min_coverage || coverage > 1.1) return false;
    double er = pr - coverage * dr, eg = pg - coverage * dg, eb = pb - coverage * db;
    return std::sqrt(er * er + eg * eg + eb * eb) <= tolerance;
}

// Ink pixels of this colour over this background inside the area.
inline int count_ink(const screen_shot& shot, const area& a, colour ink, colour background) {
    int count = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            if (is_ink(shot.at(x, y), ink, background)) ++count;
    return count;
}

// Pixels near the colour inside the area.
inline int count_near(const screen_shot& shot, const area& a, colour c, int tolerance = 8) {
    int count = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            if (near(shot.at(x, y), c, tolerance)) ++count;
    return count;
}

inline area whole(const screen_shot& shot) { return {0, 0, shot.width, shot.height}; }

}  // namespace screen_test
