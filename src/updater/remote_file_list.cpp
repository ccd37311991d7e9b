/*
 * Turns a compressed download into manifest records block by block. fetch() calls begin(), lets
 * the downloader hand each block through data_trampoline() to download_data_callback(), and closes
 * with finish(). The callback inflates into output_, take_output() gathers the text in line_, and
 * end_line() parses each full line into records_. A bad list goes through bad_list(), which
 * empties records_ and sets failed_, so later blocks are refused and finish() returns -1 until
 * begin() starts afresh.
 */
#include "updater/remote_file_list.h"

#include "core/notify.h"

namespace {

void notify(const char* message) { library_code_notify(message, KEST_NOTIFY_SOFTFAIL, KEST_AREA_UPDATER); }

}  // namespace

// Appends to out without clearing it; port 8080 adds ":8080" after the host, port 80 adds nothing.
void mzu_host_header(kest_text_buffer& out, const char* host, int32_t port) {
    out.append(host);
    if (port != 80) out.append(':').append_int(port);
}

http_fetch_remote_manifest_data::~http_fetch_remote_manifest_data() { end_stream(); }

// Callable at any time: stream_open_ keeps inflateEnd() from running twice, as begin(), finish()
// and the destructor each come here.
void http_fetch_remote_manifest_data::end_stream() {
    if (stream_open_) inflateEnd(&stream_);
    stream_open_ = false;
}

bool http_fetch_remote_manifest_data::begin() {
    // Must come before stream_ is overwritten below, or the memory zlib holds for an unfinished
    // stream would leak.
    end_stream();
    records_.clear();
    line_.clear();
    line_too_long_ = false;
    stream_ended_ = false;
    bytes_seen_ = 0;
    gzip_ = false;
    failed_ = false;
    inflated_bytes_ = 0;
    stream_ = z_stream{};
    // 32 KB window; 32 added: a gzip or zlib header is recognised by itself.
    if (inflateInit2(&stream_, 47) != Z_OK) return false;
    stream_open_ = true;
    return true;
}

// Returns false so that the callback can fail and clean up in one return statement.
bool http_fetch_remote_manifest_data::bad_list() {
    records_.clear();
    failed_ = true;
    return false;
}

// Bytes after the end of a stream: a further gzip member, read on with the
// same line buffer and limits; after a zlib stream, a bad list.
bool http_fetch_remote_manifest_data::start_next_member() {
    if (!gzip_) {
        notify("Error in http_fetch_remote_manifest_data::download_data_callback(), data after the end of the file list.");
        return false;
    }
    // The reset leaves next_in and avail_in alone, so inflating goes on with the first byte after
    // the finished member.
    if (inflateReset2(&stream_, 31) != Z_OK) return false;  // gzip only from here on
    stream_ended_ = false;
    return true;
}

bool http_fetch_remote_manifest_data::download_data_callback(const char* data, int32_t count) {
    if (failed_ || !stream_open_) return false;
    if (count <= 0) return true;
    // bytes_seen_ counts across blocks, so 1f and 8b are recognised even when they arrive in two
    // blocks of one byte each.
    for (int32_t i = 0; bytes_seen_ < 2 && i < count; ++i, ++bytes_seen_) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        gzip_ = bytes_seen_ == 0 ? c == 0x1f : gzip_ && c == 0x8b;
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(count);
    for (;;) {
        if (stream_ended_) {
            if (stream_.avail_in == 0) return true;
            if (!start_next_member()) return bad_list();
        }
        stream_.next_out = output_;
        stream_.avail_out = output_size;
        int result = inflate(&stream_, Z_NO_FLUSH);
        int32_t produced = output_size - static_cast<int32_t>(stream_.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            notify("Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?");
            return bad_list();
        }
        // Comes before the stream end is handled, because inflate() can report Z_STREAM_END
        // together with the last bytes of text.
        if (produced > 0 && !take_output(reinterpret_cast<const char*>(output_), produced)) return bad_list();
        if (result == Z_STREAM_END) {
            stream_ended_ = true;
            continue;
        }
        if (result == Z_BUF_ERROR) return true;  // no progress possible until more input
        // A full output area can mean that zlib still holds text although the input is used up, so
        // the loop turns once more. If nothing was left, that turn ends with Z_BUF_ERROR above.
        if (stream_.avail_in == 0 && produced < output_size) return true;
    }
}

bool http_fetch_remote_manifest_data::take_output(const char* data, int32_t count) {
    // Only begin() resets this sum. Exactly 67108864 bytes pass, one more fails.
    inflated_bytes_ += count;
    if (inflated_bytes_ > max_list_bytes) {
        notify("Error in http_fetch_remote_manifest_data::download_data_callback(), file list too large.");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (data[i] == '\n') {
            if (!end_line()) return false;
        } else if (line_.length() < kest_string_buffer::buffer_capacity - 1) {
            line_.append(data[i]);
        } else {
            line_too_long_ = true;  // a cut name would be a different file: the line is bad
        }
    }
    return true;
}

bool http_fetch_remote_manifest_data::end_line() {
    if (line_too_long_) {
        kest_string_buffer start;
        for (int i = 0; i < 80 && line_.text()[i]; ++i) start.append(line_.text()[i]);
        library_code_notify("Syntax error in downloaded data - line too long, starting:", KEST_NOTIFY_FERR, KEST_AREA_UPDATER);
        library_code_notify(start.text(), KEST_NOTIFY_FERR, KEST_AREA_UPDATER);
        return false;
    }
    mzu_file_entry entry;
    int32_t parsed = parse_manifest_line("downloaded data", line_.text(), &entry);
    // Cleared before the result is looked at, so lines that give no record (parsed is 0) also
    // leave an empty buffer for the next one.
    line_.clear();
    if (parsed < 0) return false;
    if (parsed == 0) return true;
    // Tested before the insertion: record 250000 is kept, and one more refuses the list.
    if (static_cast<int32_t>(records_.size()) >= max_records) {
        notify("Error in http_fetch_remote_manifest_data::download_data_callback(), too many records in file list.");
        return false;
    }
    records_.push_back(std::move(entry));
    return true;
}

// Also runs after a failed download, to close the stream and drop the records. A second call
// without begin() finds the stream closed and gives -1.
int32_t http_fetch_remote_manifest_data::finish(bool source_ok) {
    bool ok = source_ok && !failed_ && stream_open_;
    // Without this test a download cut off just after a line end would pass for a shorter,
    // complete list.
    if (ok && !stream_ended_) {
        notify("Error in http_fetch_remote_manifest_data::fetch(), file list ended early.");
        ok = false;
    }
    // The last line needs no line end.
    if (ok && (line_.length() > 0 || line_too_long_)) ok = end_line();
    end_stream();
    if (!ok) {
        bad_list();
        return -1;
    }
    return static_cast<int32_t>(records_.size());
}

namespace {

bool data_trampoline(void* user, const char* data, int32_t count) {
    return static_cast<http_fetch_remote_manifest_data*>(user)->download_data_callback(data, count);
}

}  // namespace

int32_t http_fetch_remote_manifest_data::fetch(const char* host, int32_t port, const char* path) {
    if (!begin()) return -1;
    kest_http_downloader downloader;
    downloader.set_connection(host, port, false);
    downloader.set_data_callback(data_trampoline, this);
    downloader.set_progress_callback(progress_callback_, progress_user_);
    downloader.set_cancel_flag(cancel_);
    kest_string_buffer host_header;
    mzu_host_header(host_header, host, port);
    bool ok = downloader.download(host_header.text(), path);
    return finish(ok);
}
