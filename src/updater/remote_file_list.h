// http_fetch_remote_manifest_data: downloads the soundpack's compressed file
// list and turns it into records while it arrives.
//
// The list is gzip (or zlib) compressed text in the manifest line syntax
// (file_manifest.h). Each received block is inflated into a 64 KB area and
// split into lines at once; only the records are kept. A gzip list may hold
// several members, read one after the other as gzip reads them (their texts
// joined); after a zlib stream nothing may follow. The list is refused as a
// whole when a line is bad or longer than the line buffer, when it inflates
// to more than max_list_bytes (all members together) or holds more than
// max_records records, when bytes after a stream's end are not a further
// gzip member, or when the last stream does not end. Where the blocks
// split the bytes never changes the outcome.
#pragma once

#include <cstdint>
#include <vector>
#include <zlib.h>

#include "core/string_buffer.h"
#include "updater/file_manifest.h"
#include "updater/http_downloader.h"

class http_fetch_remote_manifest_data {
public:
    static constexpr int64_t max_list_bytes = int64_t{64} << 20;  // decompressed
    static constexpr int32_t max_records = 250000;
    static constexpr int32_t output_size = 65536;

    http_fetch_remote_manifest_data() = default;
    ~http_fetch_remote_manifest_data();
    http_fetch_remote_manifest_data(const http_fetch_remote_manifest_data&) = delete;
    http_fetch_remote_manifest_data& operator=(const http_fetch_remote_manifest_data&) = delete;

    // Called with each download's progress (bytes received, bytes expected).
    void set_progress_callback(kest_http_progress_callback callback, void* user) {
        progress_callback_ = callback;
        progress_user_ = user;
    }
    // Passed to the downloader (http_downloader.h): another thread may end the fetch.
    void set_cancel_flag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    // Downloads host:port's path (plain HTTP). The number of records, or -1.
    int32_t fetch(const char* host, int32_t port, const char* path);

    // The streaming steps fetch() is made of, usable on any byte source:
    // begin(), then download_data_callback() per block (false: stop, the list
    // is bad), then finish(). finish() gives the record count, or -1 when the
    // source failed or the list is incomplete or bad.
    bool begin();
    bool download_data_callback(const char* data, int32_t count);
    int32_t finish(bool source_ok);

    const std::vector<mzu_file_entry>& records() const { return records_; }

private:
    bool start_next_member();
    bool take_output(const char* data, int32_t count);
    bool end_line();
    void end_stream();
    bool bad_list();

    kest_string_buffer line_;
    bool line_too_long_ = false;
    std::vector<mzu_file_entry> records_;
    z_stream stream_{};
    bool stream_open_ = false;
    bool stream_ended_ = false;  // the current member (or zlib stream) is complete
    int32_t bytes_seen_ = 0;     // of the first two input bytes, to tell gzip (1f 8b) from zlib
    bool gzip_ = false;
    bool failed_ = false;
    int64_t inflated_bytes_ = 0;
    unsigned char output_[output_size];
    kest_http_progress_callback progress_callback_ = nullptr;
    void* progress_user_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
};

// The Host header value for host at port: the host alone for port 80.
void mzu_host_header(kest_text_buffer& out, const char* host, int32_t port);
