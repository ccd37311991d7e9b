// Starts the soundpack updater from the main window, once per process.
#pragma once

// The soundpack lives in "soundpack/" of the configuration directory (the
// working directory); host, port and remote path come from the updater's
// settings (updater/updater_settings.h). The thread waits 5 s before its
// first pass. Called at the end of the main window's construction.
void kest_mw_start_soundpack_updater();
