// Where the soundpack comes from, and the one entry that starts its updater.
//
// Host, port and remote path default to the game's web host and may be
// overridden by the environment (ORMHOLD_SOUNDPACK_HOST, ORMHOLD_SOUNDPACK_PORT,
// ORMHOLD_SOUNDPACK_PATH), so tests and ./run.sh can serve a soundpack from
// loopback.
#pragma once

#include <cstdint>

class kest_soundpack_updater;

inline constexpr const char* kest_default_soundpack_host = "www.ormhold.com";
inline constexpr int32_t kest_default_soundpack_port = 80;
inline constexpr const char* kest_default_soundpack_path = "soundpack";
inline constexpr const char* kest_soundpack_list_name = "file_manifest_audio.txt.gz";
inline constexpr const char* kest_soundpack_host_variable = "ORMHOLD_SOUNDPACK_HOST";
inline constexpr const char* kest_soundpack_port_variable = "ORMHOLD_SOUNDPACK_PORT";
inline constexpr const char* kest_soundpack_path_variable = "ORMHOLD_SOUNDPACK_PATH";

// The variable's value when set and not empty, else the default.
const char* kest_soundpack_host();
const char* kest_soundpack_remote_path();
// $ORMHOLD_SOUNDPACK_PORT when it is a number from 1 to 65535, else 80.
int32_t kest_soundpack_port();

// Creates and starts the process's one soundpack updater for root + "/soundpack"
// with the settings above (verbose off). Logged and false without a root or
// when it runs already. The updater runs until kest_stop_soundpack_updater,
// which the first start registers to run at exit (std::atexit): its thread
// thus ends before the static objects it uses are destroyed.
bool kest_start_soundpack_updater(const char* root);
// Stops the updater's thread, waits for it and deletes the updater (the
// running updater is null afterwards). Nothing when none runs.
void kest_stop_soundpack_updater();
// The running updater, or null before kest_start_soundpack_updater.
kest_soundpack_updater* kest_running_soundpack_updater();
