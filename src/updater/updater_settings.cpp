#include "updater/updater_settings.h"

#include <cstdlib>
#include <string>

#include "core/debug_log.h"
#include "core/words.h"
#include "updater/soundpack_updater.h"

namespace {

const char* setting(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    return value && *value ? value : fallback;
}

// Created by the first start and stopped at exit.
kest_soundpack_updater* the_updater = nullptr;

}  // namespace

void kest_stop_soundpack_updater() {
    kest_soundpack_updater* updater = the_updater;
    the_updater = nullptr;
    delete updater;  // stops its thread and waits for it
}

const char* kest_soundpack_host() { return setting(kest_soundpack_host_variable, kest_default_soundpack_host); }

const char* kest_soundpack_remote_path() { return setting(kest_soundpack_path_variable, kest_default_soundpack_path); }

int32_t kest_soundpack_port() {
    int32_t port = 0;
    const char* text = getenv(kest_soundpack_port_variable);
    if (text && parse_int_arg(text, &port) && port >= 1 && port <= 65535) return port;
    return kest_default_soundpack_port;
}

bool kest_start_soundpack_updater(const char* root) {
    if (!root) {
        if (debug_level >= 1) debug_printf("Error in kest_soundpack::start_updater() - no soundpack path set yet.\n");
        return false;
    }
    if (the_updater) {
        if (debug_level >= 1) debug_printf("Warning in kest_soundpack::start_updater() - updater already running.\n");
        return false;
    }
    auto* updater = new kest_soundpack_updater;
    updater->set_local_soundpack_path((std::string(root) + "/soundpack").c_str());
    updater->set_verbose(false);
    updater->set_remote_host_parameters(kest_soundpack_host(), kest_soundpack_remote_path(), kest_soundpack_list_name);
    updater->set_remote_port(kest_soundpack_port());
    the_updater = updater;
    // Registered now, after every static object the thread may use was made,
    // so the thread ends before any of them is destroyed at exit.
    static bool stop_registered = std::atexit(kest_stop_soundpack_updater) == 0;
    (void)stop_registered;
    return updater->start();
}

kest_soundpack_updater* kest_running_soundpack_updater() { return the_updater; }
