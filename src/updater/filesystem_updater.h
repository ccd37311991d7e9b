// mzu_filesystem_updater: one pass of the soundpack updater.
//
// Loads the local manifest (dropping entries whose files are gone or changed
// in size) and the user's exclude list, fetches the remote file list,
// downloads every new or changed file into the temporary file, checks its
// size against the list, deletes the old file and renames the new one into
// place, and records it in the manifest. A reader of the soundpack thus sees
// the old file, no file or the whole new file, never a part of one.
//
// The manifest is saved (to a temporary file renamed into place) at most
// about every save_interval_s seconds during the downloads and at the end,
// so a killed process loses only the last records and never the file.
// Names from the remote list that could leave the soundpack directory or
// touch the updater's own files are refused with a log line. Each download
// may bring at most the size the list gives; whatever a failed download
// leaves is deleted. The temporary file is never written through a
// symbolic link.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "updater/file_manifest.h"
#include "updater/http_downloader.h"

class mzu_filesystem_updater {
public:
    // update() results.
    static constexpr int32_t result_ok = 0;
    static constexpr int32_t result_no_remote_list = 4;
    static constexpr int32_t result_unwritable = 5;
    static constexpr int32_t result_manifest_not_saved = 6;
    static constexpr int32_t result_cancelled = 7;

    using log_callback = void (*)(void* user, const char* text);  // one line, no line end
    using overall_progress_callback = void (*)(void* user, double done_bytes, double total_bytes);

    // destination: the soundpack directory (with or without a final "/").
    mzu_filesystem_updater(const char* manifest_file, const char* temporary_file, const char* destination, bool verbose);

    void set_callbacks(void* user, log_callback log, kest_http_progress_callback download_progress,
                       overall_progress_callback overall_progress);
    // The web host's port (default 80).
    void set_port(int32_t port) { port_ = port; }
    // Seconds between manifest saves during downloads (default 10); a negative
    // value saves after every file.
    void set_save_interval(int32_t seconds) { save_interval_s_ = seconds; }
    // Passed to each file's downloader (idle and overall limits, milliseconds).
    void set_download_time_limits(int32_t idle_ms, int32_t overall_ms) {
        idle_limit_ms_ = idle_ms;
        overall_limit_ms_ = overall_ms;
    }
    // Another thread may set *cancel to end the pass: the download under way
    // fails and no further file is started (update() then gives result_cancelled).
    void set_cancel_flag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    // False when the manifest file is missing or holds a bad line.
    bool load_manifest(const char* path);
    // False when the exclude file is missing (an empty list).
    bool load_exclude_list(const char* path);
    // One pass against host's remote_path + "/" + list_name. 0 when it worked
    // (files that failed do not fail it); otherwise one of the results above.
    int32_t update(const char* host, const char* remote_path, const char* list_name);

    int32_t files_to_update() const { return files_to_update_; }
    int32_t files_updated() const { return files_updated_; }
    int32_t files_failed() const { return files_failed_; }
    int32_t remote_records() const { return remote_records_; }
    const mzu_file_manifest& manifest() const { return manifest_; }

private:
    bool is_excluded(const std::string& name) const;
    bool should_update(const mzu_file_entry& record);
    int32_t download_phase(const char* host, const char* remote_path, const std::vector<const mzu_file_entry*>& work);
    bool update_one_file(const char* host, const char* remote_path, const mzu_file_entry& record);
    bool progress_step();
    bool save_manifest(const char* verbose_text);
    void log(const char* text);
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void download_progress_trampoline(void* user, int64_t received, int64_t expected);

    mzu_file_manifest manifest_;
    std::vector<std::string> exclude_;
    std::string manifest_file_;
    std::string temporary_file_;
    std::string destination_;  // without a final "/"
    bool verbose_;
    int32_t port_ = 80;
    int32_t save_interval_s_ = 10;
    int32_t idle_limit_ms_ = 60 * 1000;
    int32_t overall_limit_ms_ = 30 * 60 * 1000;
    const std::atomic<bool>* cancel_ = nullptr;

    void* user_ = nullptr;
    log_callback log_ = nullptr;
    kest_http_progress_callback download_progress_ = nullptr;
    overall_progress_callback overall_progress_ = nullptr;

    int32_t entries_loaded_ = 0;
    int32_t entries_left_ = 0;
    int32_t remote_records_ = 0;
    int32_t files_to_update_ = 0;
    int32_t files_updated_ = 0;
    int32_t files_failed_ = 0;
    double total_bytes_ = 0;
    double done_bytes_ = 0;
    double current_file_bytes_ = 0;
    bool manifest_dirty_ = false;
    int64_t clean_time_s_ = 0;
    bool save_failed_ = false;
};

// Makes the temporary download file ready: its directories are created
// (mode 0700) and whatever is at the path, a symbolic link included, is
// replaced by a new empty file of this process. False when that fails.
bool mzu_prepare_temporary_file(const std::string& path);

// Request path of a managed file: remote_path + "/" + name, with the bytes a
// URL would read differently ("%", "?", "#") escaped; the HTTP engine escapes
// blanks and bytes outside printable ASCII.
std::string mzu_request_path(const char* remote_path, const std::string& name);
