// kest_soundpack_updater: the background thread that keeps the soundpack
// directory in step with the file list on the game's web host.
//
// After a start delay the thread runs one pass (filesystem_updater.h), then
// sleeps six hours after a pass that worked or ten minutes after one that
// failed, until stop() (or the destructor) ends it: a sleep ends at once, a
// download under way fails within a fraction of a second. A lock file
// "download.lck" in the soundpack directory (an fcntl lock) keeps two client
// processes sharing the directory from updating it at the same time: the
// second skips its pass and tries again after the retry pause.
//
// Settings can only change before start(); the GUI thread sets them, the
// updater thread reads them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class kest_soundpack_updater {
public:
    kest_soundpack_updater() = default;
    // Stops the thread and waits for it.
    ~kest_soundpack_updater() { stop(); }
    kest_soundpack_updater(const kest_soundpack_updater&) = delete;
    kest_soundpack_updater& operator=(const kest_soundpack_updater&) = delete;

    // Stores the path with a final "/". False (logged) while running or for null.
    bool set_local_soundpack_path(const char* path);
    // Stores the host, the remote path (with a leading "/") and the list's
    // file name. False (logged) while running or for a null argument.
    bool set_remote_host_parameters(const char* host, const char* path, const char* list_name);
    // The web host's port (default 80). Ignored while running.
    void set_remote_port(int32_t port);
    void set_verbose(bool verbose);
    // Milliseconds before the first pass and seconds between passes
    // (defaults 5000 ms, 600 s after a failure, 21600 s after success).
    void set_timing(int32_t start_delay_ms, int32_t retry_pause_s, int32_t success_pause_s);
    // Seconds between manifest saves during a pass (default 10; negative: every file).
    void set_save_interval(int32_t seconds);
    // Limits of each file's download in milliseconds (idle, whole download).
    void set_download_time_limits(int32_t idle_ms, int32_t overall_ms);

    // Starts the "soundpack updater" thread. False when already running or
    // when the thread could not be created.
    bool start();
    bool running() const { return running_; }
    // Ends the thread and waits for it: a sleep or start delay ends at once,
    // a pass under way stops after its current read (records of files already
    // downloaded are saved). Nothing when not running. Any thread but the updater's.
    void stop();

    // One round on the calling thread: the directory check, the lock, one
    // pass, the unlock. True when the pass worked. The thread runs this in a loop.
    bool run_once();
    // Rounds finished so far and how the last one ended, for callers that watch.
    int32_t rounds_done() const { return rounds_done_; }
    bool last_round_worked() const { return last_round_worked_; }

    const std::string& local_path() const { return local_path_; }

private:
    static void thread_main(void* argument);
    // Sleeps up to milliseconds; false when stop() ended the sleep.
    bool pause(int64_t milliseconds);
    bool run_update(const std::string& manifest_file, const std::string& exclude_file, const std::string& temporary_file);
    static void log_line(void* user, const char* text);
    static void download_progress(void* user, int64_t received, int64_t expected);
    static void overall_progress(void* user, double done, double total);

    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::mutex pause_mutex_;
    std::condition_variable pause_wake_;
    std::thread thread_;
    std::atomic<int32_t> rounds_done_{0};
    std::atomic<bool> last_round_worked_{false};
    int64_t last_progress_print_s_ = 0;  // wall-clock seconds
    int32_t start_delay_ms_ = 5000;
    int32_t retry_pause_s_ = 600;
    int32_t success_pause_s_ = 21600;
    int32_t save_interval_s_ = 10;
    int32_t idle_limit_ms_ = 60 * 1000;
    int32_t overall_limit_ms_ = 30 * 60 * 1000;
    bool verbose_ = false;
    std::string local_path_;
    std::string host_;
    int32_t port_ = 80;
    std::string remote_path_;
    std::string list_name_;
};
