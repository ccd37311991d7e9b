/*
 * Brings a local directory in line with a list of hashes and sizes fetched over HTTP.
 * load_manifest() and load_exclude_list() come before update(), which compares the fetched records
 * with the manifest in memory and passes the differing ones to download_phase(). There each record
 * goes through update_one_file(), and a success enters the manifest in memory, with
 * manifest_dirty_ set until progress_step() or the end of the pass saves it. Progress calls during
 * a download lead back into progress_step(), so a save can fall in the middle of a file.
 */
#include "updater/filesystem_updater.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/files.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "updater/remote_file_list.h"

namespace {

// The name as printable text for the log (control bytes as "?").
std::string printable(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

}  // namespace

bool mzu_prepare_temporary_file(const std::string& path) {
    if (!kest_recursive_mkdir(path.c_str(), 0700, nullptr)) return false;
    // A link put there must not lead the download elsewhere: remove it (only
    // the link) and create the file afresh.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL makes the open fail if something appears at the path again after the unlink, so the
    // file opened here is a new one.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    return close(fd) == 0;
}

// Only the name is escaped; remote_path goes in as given. With "/pack" and "a#1.ogg" the result is
// "/pack/a%231.ogg". A name that already starts with "/" gets no second one.
std::string mzu_request_path(const char* remote_path, const std::string& name) {
    std::string path = remote_path;
    if (name.empty() || name[0] != '/') path += "/";
    for (char c : name) {
        if (c == '%') path += "%25";
        else if (c == '?') path += "%3f";
        else if (c == '#') path += "%23";
        else path += c;
    }
    return path;
}

// Final slashes are trimmed because paths are later joined as destination + "/" + name:
// "/srv/pack//" becomes "/srv/pack". The size check leaves a bare "/" as it is.
mzu_filesystem_updater::mzu_filesystem_updater(const char* manifest_file, const char* temporary_file,
                                               const char* destination, bool verbose)
    : manifest_file_(manifest_file), temporary_file_(temporary_file), destination_(destination), verbose_(verbose) {
    while (destination_.size() > 1 && destination_.back() == '/') destination_.pop_back();
}

void mzu_filesystem_updater::set_callbacks(void* user, log_callback log, kest_http_progress_callback download_progress,
                                           overall_progress_callback overall_progress) {
    user_ = user;
    log_ = log;
    download_progress_ = download_progress;
    overall_progress_ = overall_progress;
}

void mzu_filesystem_updater::log(const char* text) {
    if (log_) log_(user_, text);
}

void mzu_filesystem_updater::logf(const char* format, ...) {
    kest_string_buffer text;
    va_list args;
    va_start(args, format);
    text.append_vprintf(format, args);
    va_end(args);
    log(text.text());
}

// A pruned entry is unknown to should_update(), so its file is fetched again if still listed.
// After a failure the manifest is empty and listed files count as missing. path is read here,
// while saves go to manifest_file_.
bool mzu_filesystem_updater::load_manifest(const char* path) {
    entries_loaded_ = manifest_.load_file(path);
    if (entries_loaded_ < 0) {
        // Entries read before a bad line are not trusted: start afresh.
        manifest_.clear();
        entries_loaded_ = 0;
        return false;
    }
    if (verbose_) logf("Loaded %d entries from current manifest file '%s'.", entries_loaded_, path);
    if (entries_loaded_ > 100) logf("Checking %d files for updates...", entries_loaded_);
    entries_left_ = manifest_.prune_missing(destination_.c_str());
    if (verbose_ && entries_left_ < entries_loaded_) logf("Some files were deleted.  Only %d entries remain.", entries_left_);
    return true;
}

bool mzu_filesystem_updater::load_exclude_list(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    static thread_local char line[mzu_file_manifest::line_buffer_size];
    while (fget_line(file, line, sizeof line) > 0) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p && *p != '#') exclude_.emplace_back(p);
    }
    fclose(file);
    if (verbose_) logf("Loaded %d entries from current exclude manifest file '%s'.", static_cast<int>(exclude_.size()), path);
    return true;
}

// Whole names are compared byte by byte: an entry "music" excludes neither "Music" nor
// "music/a.ogg".
bool mzu_filesystem_updater::is_excluded(const std::string& name) const {
    for (const auto& excluded : exclude_)
        if (excluded == name) return true;
    return false;
}

// Looks at the manifest in memory, not at the disk, and so relies on load_manifest() having pruned
// it. One difference in size or hash text is enough.
bool mzu_filesystem_updater::should_update(const mzu_file_entry& record) {
    const mzu_file_entry* entry = manifest_.find(record.name.c_str());
    if (!entry) {
        if (verbose_) logf("File '%s' missing, should update.", record.name.c_str());
        return true;
    }
    if (entry->size == record.size && entry->hash == record.hash) return false;
    if (verbose_) {
        logf("Expected %8d, %s", record.size, record.hash.c_str());
        logf("Previous %8d, %s - file '%s'", entry->size, entry->hash.c_str(), record.name.c_str());
    }
    return true;
}

int32_t mzu_filesystem_updater::update(const char* host, const char* remote_path, const char* list_name) {
    std::string list_path = std::string(remote_path) + "/" + list_name;
    http_fetch_remote_manifest_data remote;
    remote.set_progress_callback(download_progress_, user_);
    remote.set_cancel_flag(cancel_);
    remote_records_ = remote.fetch(host, port_, list_path.c_str());
    if (remote_records_ < 0) {
        logf("Error fetching update file '%s' from remote server, aborting update.", list_name);
        return result_no_remote_list;
    }
    if (verbose_) logf("Retrieved %d records from remote server.", remote_records_);

    // work points into remote's records, so remote must live, unchanged, until download_phase()
    // returns.
    std::vector<const mzu_file_entry*> work;
    for (const mzu_file_entry& record : remote.records()) {
        // The name check comes first because update_one_file() joins the name to destination_
        // without checking it again.
        if (!mzu_managed_name_allowed(record.name.c_str())) {
            logf("Refusing file name '%s' from the remote file list.", printable(record.name).c_str());
        } else if (is_excluded(record.name)) {
            logf("Skipping file '%s'.", record.name.c_str());
        } else if (should_update(record)) {
            work.push_back(&record);
        }
    }
    files_to_update_ = static_cast<int32_t>(work.size());
    if (work.empty()) {
        if (verbose_) log("Everything appears to be up to date already.");
        return result_ok;
    }
    if (work.size() == 1) log("One file to update.");
    else logf("%d files to update.", files_to_update_);
    return download_phase(host, remote_path, work);
}

int32_t mzu_filesystem_updater::download_phase(const char* host, const char* remote_path,
                                               const std::vector<const mzu_file_entry*>& work) {
    if (!mzu_prepare_temporary_file(temporary_file_)) {
        log("Temporary file unwriteable.");
        return result_unwritable;
    }
    if (!kest_create_and_check_writeable_directory(destination_.c_str(), nullptr)) {
        log("Download base path appears to be unwriteable.");
        return result_unwritable;
    }
    // Sizes are summed as double: two files of 2147483647 bytes make 4294967294, more than an
    // int32_t holds.
    total_bytes_ = 0;
    for (const mzu_file_entry* record : work) total_bytes_ += record->size;
    done_bytes_ = 0;
    manifest_dirty_ = false;
    clean_time_s_ = kest_time_s();

    for (const mzu_file_entry* record : work) {
        if (update_one_file(host, remote_path, *record)) {
            ++files_updated_;
            // The record changes after the new file is in place. If the process dies before the
            // next save, the old record on disk still differs from the list and the next pass
            // fetches the file again.
            manifest_.set_entry(record->name.c_str(), record->hash.c_str(), record->size);
            manifest_dirty_ = true;
            if (!progress_step()) return result_manifest_not_saved;
        } else {
            ++files_failed_;
        }
        // Checked after the file has been counted and recorded, so one that finished just before
        // the cancel is still saved.
        if (cancel_ && cancel_->load()) {
            log("Update cancelled.");
            if (manifest_dirty_) save_manifest("Saving file manifest due to cancellation.");
            return result_cancelled;
        }
    }
    if (manifest_dirty_ && !save_manifest("Saving file manifest due to completion.")) return result_manifest_not_saved;
    return result_ok;
}

bool mzu_filesystem_updater::update_one_file(const char* host, const char* remote_path, const mzu_file_entry& record) {
    std::string target = destination_ + "/" + record.name;
    const char* name = record.name.c_str();
    if (verbose_) logf("Updating file '%s'.", name);
    if (!kest_recursive_mkdir(target.c_str(), 0700, nullptr)) {
        logf("Unable to update file '%s' - cannot create directory.", name);
        return false;
    }
    std::string request_path = mzu_request_path(remote_path, record.name);
    if (verbose_) logf("Starting download of file '%s'.", request_path.c_str());
    kest_http_downloader downloader;
    downloader.set_connection(host, port_, false);
    downloader.set_progress_callback(download_progress_trampoline, this);
    downloader.set_time_limits(idle_limit_ms_, overall_limit_ms_);
    downloader.set_max_bytes(record.size);
    downloader.set_cancel_flag(cancel_);
    kest_string_buffer host_header;
    mzu_host_header(host_header, host, port_);
    bool downloaded = downloader.download(host_header.text(), request_path.c_str(), temporary_file_.c_str());
    // The whole listed size counts as done even after a failed download, so the overall figure can
    // still reach total_bytes_. The part counted so far is cleared first, otherwise it would be
    // added twice.
    current_file_bytes_ = 0;
    done_bytes_ += record.size;
    if (verbose_) logf("Received %10.0f / %10.0f bytes.", done_bytes_, total_bytes_);
    if (!downloaded) {
        logf("Unable to update file '%s' - download failed.", name);
        unlink(temporary_file_.c_str());
        return false;
    }
    kest_file_info info;
    if (!kest_filename_get_file_info(temporary_file_.c_str(), &info) || info.size != record.size) {
        logf("Unable to update file '%s' - its size differs from the file list.", name);
        unlink(temporary_file_.c_str());
        return false;
    }
    // ENOENT is the normal case for a new file. If the rename below fails, no file stands at the
    // target; the next load prunes its record and the file is fetched again.
    if (unlink(target.c_str()) != 0 && errno != ENOENT) {
        logf("Unable to update file '%s' - cannot remove old version.", name);
        unlink(temporary_file_.c_str());
        return false;
    }
    // rename() works within one file system, so the temporary file and destination_ must share
    // one.
    if (rename(temporary_file_.c_str(), target.c_str()) != 0) {
        logf("Unable to update file '%s' - cannot write new version.", name);
        unlink(temporary_file_.c_str());
        return false;
    }
    return true;
}

// With 5000 bytes done and 300 of 1000 received, the overall callback gets 5300. At received ==
// expected the part is dropped without a report, because the figure would fall back until
// update_one_file() adds the full size.
void mzu_filesystem_updater::download_progress_trampoline(void* user, int64_t received, int64_t expected) {
    auto* self = static_cast<mzu_filesystem_updater*>(user);
    if (self->download_progress_) self->download_progress_(self->user_, received, expected);
    if (received != expected) {
        self->current_file_bytes_ = static_cast<double>(received);
        // The result is ignored because this callback returns nothing; save_failed_ keeps the
        // failure for the next progress_step() in download_phase().
        self->progress_step();
    } else {
        self->current_file_bytes_ = 0;
    }
}

bool mzu_filesystem_updater::save_manifest(const char* verbose_text) {
    if (verbose_) log(verbose_text);
    if (!manifest_.save_file(manifest_file_.c_str())) {
        log("Error - unable to save manifest file.  Bailing out.");
        save_failed_ = true;
        return false;
    }
    // These two restart the save interval; after a failure they are left alone, so the records
    // still count as unsaved.
    manifest_dirty_ = false;
    clean_time_s_ = kest_time_s();
    return true;
}

bool mzu_filesystem_updater::progress_step() {
    if (save_failed_) return false;
    int64_t now = kest_time_s();
    // While nothing is unsaved the clock moves along, so the interval runs from about the first
    // unsaved record. With the default 10, a manifest last clean at 100 is not yet saved at 110,
    // but is at 111.
    if (!manifest_dirty_) {
        clean_time_s_ = now;
    } else if (now - clean_time_s_ > save_interval_s_) {
        if (!save_manifest("Saving file manifest.")) return false;
    }
    if (overall_progress_) overall_progress_(user_, done_bytes_ + current_file_bytes_, total_bytes_);
    return true;
}
