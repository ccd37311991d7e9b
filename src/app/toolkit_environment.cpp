/*
 * Sets GDK_GL for the toolkit's start and later removes it, remembering in a flag whether the
 * value was set here, so a value the player set, even an empty one, is left alone.
 */
#include "app/toolkit_environment.h"

#include <cstdlib>

namespace {

bool set_by_us = false;

}  // namespace

void prepare_toolkit_environment() {
    if (getenv("GDK_GL")) return;  // the player's own choice
    set_by_us = setenv("GDK_GL", "disable", 0) == 0;
}

void restore_toolkit_environment() {
    if (set_by_us) unsetenv("GDK_GL");
    set_by_us = false;
}
