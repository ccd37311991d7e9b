/*
 * Chooses the per-user configuration directory from environment variables, creates and checks it,
 * and can move the process into it. The change of directory runs the set-up first, and the set-up
 * stores the path in static state only after the check has passed. From then on
 * kest_client_config_directory hands that path out, even if the later chdir fails.
 */
#include "config/config_directory.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "core/files.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

// Meaningful only while config_directory_set is true.
kest_string_buffer config_directory_path;
bool config_directory_set = false;

// The working directory before the process moved into the configuration directory.
char original_working_directory[4097];
bool original_working_directory_saved = false;

void report(const kest_text_buffer& message, uint32_t flags) {
    library_code_notify(message.text(), flags, KEST_AREA_CLIENT_CONFIGDIR);
}

void report(const char* message, uint32_t flags) { library_code_notify(message, flags, KEST_AREA_CLIENT_CONFIGDIR); }

// Turns an empty variable into null, so callers need a single test and APPDATA="" falls through to
// the next choice.
const char* env(const char* name) {
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

// Builds the directory path from the environment; false when no variable gives one.
bool choose_path(const char* base_name, kest_text_buffer& path) {
    // The path is appended to, so the caller must pass an empty buffer. APPDATA=/a with the base
    // name "b" gives "/a/b".
    if (const char* appdata = env("APPDATA")) {
        path.append(appdata).append('/').append(base_name);
        return true;
    }
    if (const char* profile = env("USERPROFILE")) {
        report("Warning in kest_client_set_up_config_directory(), no %APPDATA% environment variable, "
               "attempting to use %USERPROFILE% instead.",
               KEST_NOTIFY_SANITY);
        path.append(profile).append("/AppData/Roaming/").append(base_name);
        return true;
    }
    // The usual case on Linux: the desktop's own place for configuration.
    const char* xdg = env("XDG_CONFIG_HOME");
    if (xdg && *xdg != '/') xdg = nullptr;  // relative values are ignored, as the desktop convention says
    const char* home = env("HOME");
    // Past this test home cannot be null when xdg is, which the last branch relies on. A relative
    // XDG_CONFIG_HOME with HOME=/h ends up as "/h/.config/<base>".
    if (!xdg && !home) {
        report("Error in kest_client_set_up_config_directory(), no %APPDATA% or %USERPROFILE% environment "
               "variables, cannot continue.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    report("Warning in kest_client_set_up_config_directory(), no %APPDATA% or %USERPROFILE% environment "
           "variable, using the XDG configuration directory instead.",
           KEST_NOTIFY_SANITY);
    if (xdg)
        path.append(xdg).append('/').append(base_name);
    else
        path.append(home).append("/.config/").append(base_name);
    return true;
}

}  // namespace

// Both outcomes are reported at information level; the callers add their own message for a
// failure.
bool kest_client_check_config_directory(const char* path) {
    bool ok = path && kest_create_and_check_writeable_directory(path, nullptr);
    kest_string_buffer line;
    line.append("Checking config directory: ").append(path);
    if (!ok) line.append(" [FAIL]");
    report(line, KEST_NOTIFY_INFO);
    return ok;
}

bool kest_client_set_up_config_directory(const char* base_name) {
    if (!base_name) return false;

    // Only reports and then carries on. The old path stays in force until the new one has passed
    // its check.
    if (config_directory_set) {
        report("Error in kest_client_set_up_config_directory(), attempt to change config directory path after "
               "initial configuration.",
               KEST_NOTIFY_SANITY);
        kest_string_buffer line;
        line.append("Old path '").append(config_directory_path.text()).append("', new base name '");
        line.append(base_name).append("'");
        report(line, KEST_NOTIFY_SANITY);
    }

    kest_string_buffer path;
    if (!choose_path(base_name, path)) return false;

    // Overflow is tested first, so that an incomplete path, which could name some other directory,
    // is never created.
    if (path.overflowed() || !kest_client_check_config_directory(path.text())) {
        kest_string_buffer line;
        line.append("Warning in kest_client_set_up_config_directory(), unable to create '").append(base_name);
        line.append("' directory?");
        report(line, KEST_NOTIFY_FERR);
        return false;
    }

    // Reached only after the check, so a failed call leaves the remembered path and the flag as
    // they were.
    config_directory_path.assign(path.text());
    config_directory_set = true;
    kest_string_buffer line;
    line.append("kest_client_set_up_config_directory() - got final config directory '").append(path.text());
    line.append("'");
    report(line, KEST_NOTIFY_INFO);
    return true;
}

bool kest_client_cd_to_config_directory(const char* base_name, kest_text_buffer& reason) {
    if (!kest_client_set_up_config_directory(base_name)) {
        reason.append("unable to get at system config directory");
        return false;
    }
    // Must happen before chdir, and only the first success is kept, so a second call does not
    // record the configuration directory itself. The size passed leaves the array's last byte
    // zero. A failing getcwd does not stop the move.
    if (!original_working_directory_saved &&
        getcwd(original_working_directory, sizeof original_working_directory - 1))
        original_working_directory_saved = true;

    // Changes the working directory of the whole process, so relative file names everywhere
    // resolve differently from here on.
    if (chdir(config_directory_path.text()) == 0) return true;

    // errno is read straight after chdir, before a report could overwrite it.
    switch (errno) {
    case EACCES:
        report("Error in kest_client_cd_to_config_directory(), failed due to access permissions.", KEST_NOTIFY_SANITY);
        break;
    case ENOTDIR:
        report("Error in kest_client_cd_to_config_directory(), target path is not a directory.", KEST_NOTIFY_SANITY);
        break;
    case ENOENT:
        report("Error in kest_client_cd_to_config_directory(), target path does not exist.", KEST_NOTIFY_SANITY);
        break;
    default:
        report("Error in kest_client_cd_to_config_directory(), unable to change into the directory.",
               KEST_NOTIFY_SANITY);
        break;
    }
    reason.append("unable to access / cd to config working directory");
    return false;
}

// The pointer leads into the static buffer, whose text a later successful set-up replaces, so
// callers should copy it rather than keep it.
const char* kest_client_config_directory() { return config_directory_set ? config_directory_path.text() : nullptr; }
