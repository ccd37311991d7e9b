// The per-user configuration directory: where it is, creating and checking it,
// and moving the process into it. After start-up the process works inside it,
// so every configuration file is named relative to it.
//
// Where it lives, first match wins (empty variables count as unset):
//   $APPDATA/<base>
//   $USERPROFILE/AppData/Roaming/<base>      (with a warning)
//   $XDG_CONFIG_HOME/<base>, else $HOME/.config/<base>   (with a warning)
// Reports go to the debug area kest_client_configdir (801).
#pragma once

class kest_text_buffer;

// Finds, creates (mode 0700) and checks the directory, then remembers its path.
// Calling it again reports a sanity error and replaces the remembered path.
bool kest_client_set_up_config_directory(const char* base_name);

// Sets the directory up and changes the working directory into it. On false the
// reason holds "unable to get at system config directory" or
// "unable to access / cd to config working directory".
bool kest_client_cd_to_config_directory(const char* base_name, kest_text_buffer& reason);

// True when the directory exists (it is created when missing) and is writable;
// reports "Checking config directory: <path>", with " [FAIL]" on failure.
bool kest_client_check_config_directory(const char* path);

// The directory's full path, or null before it was set up.
const char* kest_client_config_directory();
