/*
 * Runs soundpack update rounds on a background thread that other threads can end early. start()
 * launches thread_main(), which alternates run_once() with pause(); run_once() holds the
 * directory's lock file while run_update() configures and runs one mzu_filesystem_updater pass,
 * whose callbacks come back here as log and progress output. stopping_ serves both as the wake-up
 * condition of the sleeps and as the cancel flag of the pass. running_ freezes the settings, which
 * is why the thread reads them without a lock.
 */
#include "updater/soundpack_updater.h"

#include <chrono>
#include <ctime>

#include "core/debug_log.h"
#include "core/files.h"
#include "core/thread.h"
#include "updater/filesystem_updater.h"

namespace {

// The text is passed as an argument and not as the format, so a percent sign in a file name is
// printed as it stands.
void print_level(int32_t level, const char* text) {
    if (debug_level >= level) debug_printf("%s\n", text);
}

}  // namespace

bool kest_soundpack_updater::set_local_soundpack_path(const char* path) {
    if (running_) {
        print_level(1, "Error in kest_soundpack_updater::set_local_soundpack_path(), cannot change config while updater is running.");
        return false;
    }
    if (!path) {
        print_level(1, "Error in kest_soundpack_updater::set_local_soundpack_path(), null path.");
        return false;
    }
    local_path_ = path;
    // File names are later joined to this path by plain concatenation, which needs the slash.
    // "/a/soundpack" becomes "/a/soundpack/", and an empty path becomes "/".
    if (local_path_.empty() || local_path_.back() != '/') local_path_ += "/";
    return true;
}

bool kest_soundpack_updater::set_remote_host_parameters(const char* host, const char* path, const char* list_name) {
    if (running_) {
        print_level(1, "Error in kest_soundpack_updater::set_remote_host_parameters(), cannot change config while updater is running.");
        return false;
    }
    // The first null argument decides the message. Nothing is stored until all three have passed,
    // so a refused call leaves the former settings whole.
    const char* error = !host        ? "Error in kest_soundpack_updater::set_remote_host_parameters(), null hostname."
                        : !path      ? "Error in kest_soundpack_updater::set_remote_host_parameters(), null path."
                        : !list_name ? "Error in kest_soundpack_updater::set_remote_host_parameters(), null manifest filename."
                                     : nullptr;
    if (error) {
        print_level(1, error);
        return false;
    }
    host_ = host;
    remote_path_ = path;
    // "soundpack" becomes "/soundpack", and an empty path becomes "/".
    if (remote_path_.empty() || remote_path_[0] != '/') remote_path_ = "/" + remote_path_;
    list_name_ = list_name;
    return true;
}

void kest_soundpack_updater::set_remote_port(int32_t port) {
    if (!running_) port_ = port;
}

void kest_soundpack_updater::set_verbose(bool verbose) {
    if (!running_) verbose_ = verbose;
}

void kest_soundpack_updater::set_timing(int32_t start_delay_ms, int32_t retry_pause_s, int32_t success_pause_s) {
    if (running_) return;
    start_delay_ms_ = start_delay_ms;
    retry_pause_s_ = retry_pause_s;
    success_pause_s_ = success_pause_s;
}

void kest_soundpack_updater::set_save_interval(int32_t seconds) {
    if (!running_) save_interval_s_ = seconds;
}

void kest_soundpack_updater::set_download_time_limits(int32_t idle_ms, int32_t overall_ms) {
    if (running_) return;
    idle_limit_ms_ = idle_ms;
    overall_limit_ms_ = overall_ms;
}

bool kest_soundpack_updater::start() {
    if (running_) {
        print_level(1, "Error in kest_soundpack_updater::start(), this updater is already running.");
        return false;
    }
    // Both flags are set before the thread exists: the settings are frozen by the time it reads
    // them, and a stop request left from an earlier run cannot end the new one at once.
    running_ = true;
    stopping_ = false;
    if (!kest_start_joinable_thread("soundpack updater", thread_main, this, thread_)) {
        running_ = false;
        print_level(1, "Error in kest_soundpack::start(), unable to create downloader thread.");
        return false;
    }
    return true;
}

void kest_soundpack_updater::stop() {
    // Makes a call before start(), or a second call, do nothing; the destructor relies on this.
    if (!thread_.joinable()) return;
    {
        // The flag changes under the mutex so that it cannot fall between the sleeper's test and
        // its wait. Otherwise the notification could be lost and join() would last for the rest of
        // the sleep.
        std::lock_guard<std::mutex> lock(pause_mutex_);
        stopping_ = true;
    }
    pause_wake_.notify_all();
    thread_.join();
    // Lowered only after the join, so no setting can change while the thread may still read it.
    running_ = false;
}

bool kest_soundpack_updater::pause(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(pause_mutex_);
    // wait_for() tests the condition before it sleeps and after each wake-up, so a stop requested
    // earlier returns at once and a spurious wake-up does not shorten the pause.
    return !pause_wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_.load(); });
}

void kest_soundpack_updater::thread_main(void* argument) {
    auto* self = static_cast<kest_soundpack_updater*>(argument);
    if (!self->pause(self->start_delay_ms_)) return;
    for (;;) {
        int64_t pause_s = self->run_once() ? self->success_pause_s_ : self->retry_pause_s_;
        // The product is computed in 64 bits, so no 32-bit setting overflows it: 21600 s gives
        // 21600000 ms.
        if (self->stopping_ || !self->pause(pause_s * 1000)) return;
    }
}

bool kest_soundpack_updater::run_once() {
    bool worked = false;
    // Comes before the lock, since the lock file lies in this directory.
    if (!kest_create_and_check_writeable_directory(local_path_.c_str(), nullptr)) {
        if (debug_level >= 1) debug_printf("Unable to create soundpack directory '%s'.\n", local_path_.c_str());
    } else {
        kest_lock_file_handle lock = kest_lock_file_create((local_path_ + "download.lck").c_str());
        if (lock == kest_invalid_lock_file) {
            print_level(2, "Soundpack update already in progress, doing nothing.");
        } else {
            worked = run_update(local_path_ + "update_manifest.lst", local_path_ + "update_exclude.lst",
                                local_path_ + "tmp/update.tmp");
            if (worked) {
                if (debug_level >= 3) debug_printf("Soundpack update success, sleeping %d seconds.\n", success_pause_s_);
            } else if (!stopping_) {
                // Skipped when stop() cancelled the pass, which is not reported as a failure.
                print_level(1, "Soundpack update failed?  Trying again in ten minutes.");
            }
            // The pass is a local object of run_update(), so it is already destroyed when another
            // process can take the lock.
            kest_lock_file_release(lock);
        }
    }
    // Stored before the count rises, so a caller that waits for rounds_done() to change does not
    // read the result of the round before.
    last_round_worked_ = worked;
    ++rounds_done_;
    return worked;
}

bool kest_soundpack_updater::run_update(const std::string& manifest_file, const std::string& exclude_file,
                                        const std::string& temporary_file) {
    const char* L = local_path_.c_str();
    if (verbose_ && debug_level >= 3) {
        debug_printf("Filesystem updater -------\n");
        debug_printf("Server name:       %s\n", host_.c_str());
        debug_printf("Root path:         %s\n", remote_path_.c_str());
        debug_printf("Remote file list:  %s\n", list_name_.c_str());
        debug_printf("Destination path:  %s\n", L);
        debug_printf("Local manifest:    %s\n", manifest_file.c_str());
        debug_printf("Local ignore list: %s\n", exclude_file.c_str());
        debug_printf("Temporary file:    %s\n", temporary_file.c_str());
    }
    mzu_filesystem_updater pass(manifest_file.c_str(), temporary_file.c_str(), L, verbose_);
    // While the manifest and the exclude list are loaded only the log callback is set; the
    // progress callbacks follow once both are read.
    pass.set_callbacks(this, log_line, nullptr, nullptr);
    pass.set_port(port_);
    pass.set_save_interval(save_interval_s_);
    pass.set_download_time_limits(idle_limit_ms_, overall_limit_ms_);
    // The pass gets the address of stopping_, a member that outlives it, and so sees a later
    // stop().
    pass.set_cancel_flag(&stopping_);
    if (!kest_create_and_check_writeable_directory(L, nullptr)) {
        if (debug_level >= 3) debug_printf("Unable to access destination directory '%s', aborting update.\n", L);
        return false;
    }
    if (!mzu_prepare_temporary_file(temporary_file)) {
        if (debug_level >= 3) debug_printf("Unable to access temporary download file '%s', aborting update.\n", temporary_file.c_str());
        return false;
    }
    // A manifest that cannot be loaded, as on a first run, does not end the pass.
    if (!pass.load_manifest(manifest_file.c_str()) && debug_level >= 3)
        debug_printf("Error loading manifest file '%s', creating new.\n", manifest_file.c_str());
    pass.load_exclude_list(exclude_file.c_str());
    pass.set_callbacks(this, log_line, download_progress, overall_progress);
    // Starts the once-a-second limit of overall_progress() at the beginning of this update.
    last_progress_print_s_ = time(nullptr);
    if (pass.update(host_.c_str(), remote_path_.c_str(), list_name_.c_str()) != mzu_filesystem_updater::result_ok) return false;
    if (pass.files_to_update() > 0 && debug_level >= 3)
        debug_printf("%d/%d files successfully updated.\n", pass.files_updated(), pass.files_to_update());
    return true;
}

void kest_soundpack_updater::log_line(void*, const char* text) { print_level(3, text); }

void kest_soundpack_updater::download_progress(void* user, int64_t received, int64_t expected) {
    auto* self = static_cast<kest_soundpack_updater*>(user);
    // Draws a row of dots, one for each call, and ends the row when the last byte has arrived.
    if (self->verbose_ && debug_level >= 3) debug_printf(received == expected ? ".\n" : ".");
}

void kest_soundpack_updater::overall_progress(void* user, double done, double total) {
    auto* self = static_cast<kest_soundpack_updater*>(user);
    int64_t now = time(nullptr);
    // Lets through at most one call per clock second.
    if (now == self->last_progress_print_s_) return;
    // The percentage is for the quiet mode, as verbose mode draws dots. 1 of 4 prints 25.0%; a
    // total of 0 is replaced by 1 to avoid dividing by zero.
    if (!self->verbose_ && debug_level >= 3) debug_printf("Soundpack %5.1f%% complete.\n", done * 100.0 / (total > 0 ? total : 1));
    self->last_progress_print_s_ = now;
}
