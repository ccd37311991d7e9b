/*
 * Scans the name once, judging each part at the slash or terminator that ends it.
 */
#include "core/confined_name.h"

bool kest_name_stays_inside(const char* name) {
    if (!name || !*name || name[0] == '/') return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == 0) {
            // Exactly two dots are refused, so "a/.." fails while "..." passes.
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (c == 0) return true;
            part = p + 1;
        } else if (c == '\\' || c < 0x20 || c == 0x7f) {
            return false;
        }
    }
}
