#include "app/soundpack_start.h"

#include <climits>
#include <unistd.h>

#include "updater/updater_settings.h"

void kest_mw_start_soundpack_updater() {
    // An absolute root, so the updater thread never depends on the working directory later.
    char root[PATH_MAX];
    kest_start_soundpack_updater(getcwd(root, sizeof root) ? root : ".");
}
