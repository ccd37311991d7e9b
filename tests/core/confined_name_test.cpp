/*
 * Pins down which relative names kest_name_stays_inside accepts and which it refuses.
 */
#include <gtest/gtest.h>

#include "core/confined_name.h"

TEST(ConfinedName, NamesThatCouldLeaveTheirDirectoryAreRefused) {
    // A ".." component is refused wherever it stands, even in "x/../y", which would resolve
    // inside.
    for (const char* name : {"", "/etc/passwd", "/", "..", "../x", "a/..", "a/../../x", "x/../y", "a\\b", "..\\x",
                             "bell\x07", "line\nfeed", "cr\r", "tab\t", "del\x7f", "\x1b[31m"})
        EXPECT_FALSE(kest_name_stays_inside(name)) << name;
    EXPECT_FALSE(kest_name_stays_inside(nullptr));
}

TEST(ConfinedName, OtherDotsBlanksAndHighBytesAreOrdinaryNames) {
    // Two dots matter only as a whole component, so "a..b" passes.
    for (const char* name : {"a", "sfx/door open.ogg", "a..b", "..a", "a..", "...", "a/.hidden", "./ok", "a//b", "a/",
                             "music/caf\xc3\xa9.ogg"})
        EXPECT_TRUE(kest_name_stays_inside(name)) << name;
}
