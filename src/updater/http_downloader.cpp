/*
 * Runs one blocking HTTP GET per call and stores or forwards the body of a 200 response. The
 * public download() forms check their arguments and pass control to run_download(), which resolves
 * and connects, sends the request, then reads blocks and feeds them to a request-local processor.
 * The processor calls back into this object, so headers, body blocks and completion arrive inside
 * feed() or end_of_stream() on the same thread. Callbacks and the read loop share the byte
 * counters, file_ and the outcome flags, which run_download() resets at the start and uses at the
 * end to decide whether the file stays.
 */
#include "updater/http_downloader.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "core/notify.h"
#include "net/name_lookup.h"

namespace {

void notify(const char* message, uint32_t flags) { library_code_notify(message, flags, KEST_AREA_HTTP_DOWNLOAD); }

// Deadlines are measured on the steady clock, so a change of the system time cannot shorten or
// stretch a timeout.
int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

kest_http_downloader::~kest_http_downloader() {
    close_file();
    socket_.close();
}

// Stores the values without connecting. The port is not checked here: an out-of-range one shows up
// later as a failed connect in run_download().
bool kest_http_downloader::set_connection(const char* host, int32_t port, bool use_tls) {
    if (!host) {
        notify("Error in kest_http_downloader::set_connection(), NULL host name.", KEST_NOTIFY_SANITY);
        return false;
    }
    host_.assign(host);
    port_ = port;
    use_tls_ = use_tls;
    return true;
}

bool kest_http_downloader::download(const char* host_header, const char* path, const char* destination_file) {
    if (!host_header) {
        notify("Error in kest_http_downloader::download(), NULL host.", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!path) {
        notify("Error in kest_http_downloader::download(), NULL path.", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!destination_file) {
        notify("Error in kest_http_downloader::download(), NULL destination file name.", KEST_NOTIFY_SANITY);
        return false;
    }
    // The receiving callbacks test data_callback_ before they look at the destination, so with one
    // set the file would not be opened at all.
    if (data_callback_) {
        notify("Error in kest_http_downloader::download(), attempt to do file based download after setting data callback.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    return run_download(host_header, path, destination_file);
}

bool kest_http_downloader::download(const char* host_header, const char* path) {
    if (!host_header) {
        notify("Error in kest_http_downloader::download(), NULL host.", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!path) {
        notify("Error in kest_http_downloader::download(), NULL path.", KEST_NOTIFY_SANITY);
        return false;
    }
    return run_download(host_header, path, nullptr);
}

bool kest_http_downloader::run_download(const char* host_header, const char* path, const char* destination_file) {
    if (!destination_file && !data_callback_) {
        notify("Error in kest_http_downloader::download(), NULL destination file name and NULL download data callback.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    destination_.assign(destination_file);
    // Results of an earlier run are cleared because one downloader can serve several downloads. -1
    // means no length is known yet, which read_failed() treats as incomplete.
    bytes_expected_ = -1;
    bytes_received_ = 0;
    last_status_ = 0;
    file_opened_ = false;
    keep_file_ = false;
    file_failed_ = false;

    sockaddr_in address{};
    bool connected = false;
    // The cheap checks come first, so a cancelled run, an empty host or a port such as 0 or 70000
    // ends here without a name lookup.
    if (!cancelled() && host_.length() && port_ >= 1 && port_ <= 65535 && kest_dns_resolve_now(host_.text(), &address) == 1) {
        // socket_ outlives a single download, so TLS is switched explicitly both ways; otherwise a
        // plain download after a TLS one would inherit the old setting.
        if (use_tls_) {
            socket_.enable_ssl();
            socket_.set_tls_host_name(host_.text());
        } else {
            socket_.disable_ssl();
        }
        connected = socket_.start_nonblocking_connect(address, port_, io_timeout_ms) == 1;
    }
    if (!connected) {
        notify("Error in kest_http_downloader::download(), connect failed.", KEST_NOTIFY_PWARN);
        socket_.close();
        return false;
    }

    // The processor serves a single request, so each run gets a new one. Options must be set
    // before start_http_GET().
    kest_http_data_processor_oline processor(this);
    processor.set_close_requested(true);
    bool ok = false;
    if (!processor.start_http_GET(host_header, path)) {
        notify("Error in kest_http_downloader::download(), unable to start HTTP GET?", KEST_NOTIFY_SOFTFAIL);
    } else if (send_request(processor)) {
        ok = receive_response(processor);
    }
    socket_.close();
    // On failure paths the file may still be open here, and it is closed before the unlink below.
    close_file();
    // http_message_complete() returns nothing, so a failed final flush reaches this point only
    // through file_failed_, even though ok is true.
    bool stored = ok && !file_failed_;
    // file_opened_ keeps this line from removing an earlier file when the run failed before
    // opening the destination, for example on a 404.
    if (!stored && file_opened_ && !keep_file_) unlink(destination_.text());
    return stored;
}

bool kest_http_downloader::cancelled() const { return cancel_ && cancel_->load(); }

bool kest_http_downloader::send_request(kest_http_data_processor_oline& processor) {
    char block[block_size];
    while (socket_.state() == kest_tcp_socket::connected && processor.tx_bytes_pending() > 0) {
        int32_t count = processor.get_tx_data(block, sizeof block);
        int32_t sent = 0;
        // The deadline covers the whole block and is not extended by partial writes: up to 8192
        // bytes have 5000 ms together.
        int64_t deadline = monotonic_ms() + io_timeout_ms;
        while (sent < count) {
            if (cancelled()) {
                notify("Error in kest_http_downloader::download(), download cancelled.", KEST_NOTIFY_SOFTFAIL);
                return false;
            }
            // With a cancel flag the wait is cut into 100 ms slices, so a result of 0 just means
            // try again until the deadline has passed.
            int32_t n = socket_.nonblocking_write(block + sent, count - sent, cancel_ ? cancel_check_ms : io_timeout_ms);
            if (n < 0 || (n == 0 && monotonic_ms() >= deadline)) {
                notify("Error in kest_http_downloader::download(), blocking write failed.", KEST_NOTIFY_SOFTFAIL);
                return false;
            }
            sent += n;
        }
    }
    return true;
}

bool kest_http_downloader::receive_response(kest_http_data_processor_oline& processor) {
    char block[block_size];
    int64_t start = monotonic_ms();
    int64_t last_data = start;
    while (socket_.state() != kest_tcp_socket::unconnected) {
        // Each read waits at most 5 s, and never past the idle or overall limit.
        int64_t wait = io_timeout_ms;
        int64_t before = monotonic_ms();
        // With a 60000 ms idle limit and 58000 ms since the last data, the wait shrinks from 5000
        // to 2000 ms. The next line does the same for the overall limit.
        if (last_data + idle_limit_ms_ - before < wait) wait = last_data + idle_limit_ms_ - before;
        if (start + overall_limit_ms_ - before < wait) wait = start + overall_limit_ms_ - before;
        if (cancel_ && wait > cancel_check_ms) wait = cancel_check_ms;
        // The wait can be zero or negative if a limit passed since the last check, so it is raised
        // to at least 1 ms.
        int32_t n = socket_.timed_read(block, sizeof block, static_cast<int32_t>(wait > 1 ? wait : 1));
        int64_t now = monotonic_ms();
        if (cancelled()) {
            notify("Error in kest_http_downloader::download(), download cancelled.", KEST_NOTIFY_SOFTFAIL);
            return false;
        }
        if (n > 0) {
            last_data = now;
            // A negative result covers malformed responses as well as a false from one of the
            // callbacks below, such as a refused status or a failed write.
            if (processor.feed(block, n) < 0) {
                notify("Error in kest_http_downloader::download(), http data fetch failed.", KEST_NOTIFY_SOFTFAIL);
                return false;
            }
            // Returns as soon as the message is complete, without waiting for the server to close.
            if (processor.finished()) return true;
        } else if (n < 0 && socket_.read_error() == 0) {
            // The server ended the stream: fine when that ends the message.
            if (processor.end_of_stream()) return true;
            return read_failed();
        } else if (n < 0) {
            // A real read error does not go through end_of_stream(), so a body that runs until
            // close is not mistaken for complete when the connection breaks.
            return read_failed();
        }
        // Reached after a timed-out read and also after data that did not finish the message, so a
        // server trickling bytes still hits the overall limit.
        if (now - last_data >= idle_limit_ms_ || now - start >= overall_limit_ms_) {
            kest_string_buffer message;
            message.append_printf("Error in kest_http_downloader::download(), %s, giving up.",
                                  now - start >= overall_limit_ms_ ? "download took too long" : "server stopped sending");
            notify(message.text(), KEST_NOTIFY_SOFTFAIL);
            return false;
        }
    }
    return read_failed();
}

// Logs the failure and settles the file's fate; the result is false in every case, even when all
// bytes arrived.
bool kest_http_downloader::read_failed() {
    // 1000 bytes received of 1000 announced counts as complete; with no announced length (-1) it
    // cannot.
    bool complete = bytes_expected_ >= 0 && bytes_received_ == bytes_expected_;
    if (data_callback_) {
        notify(complete ? "Error in kest_http_downloader::download(), blocking read failed but all data received."
                        : "Error in kest_http_downloader::download(), blocking read failed, not all bytes read.",
               KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    close_file();
    if (!complete) {
        notify("Error in kest_http_downloader::download(), blocking read failed, unknown file state.  Deleting file.",
               KEST_NOTIFY_SOFTFAIL);
        unlink(destination_.text());
    } else {
        notify("Error in kest_http_downloader::download(), blocking read failed but file seems ok.  Keeping file.",
               KEST_NOTIFY_SOFTFAIL);
        // Stops run_download() from deleting the file, though the download still reports failure.
        keep_file_ = true;
    }
    return false;
}

// Can be called repeatedly, since file_ is cleared. The fclose result is ignored here;
// http_message_complete() is where it is checked.
void kest_http_downloader::close_file() {
    if (file_) fclose(file_);
    file_ = nullptr;
}

// Decides from the headers whether the body is wanted. A false makes feed() return -1, which ends
// the download; last_status() still gives the code afterwards.
bool kest_http_downloader::http_message_received(kest_http_data_processor_oline& processor) {
    bytes_received_ = 0;
    bytes_expected_ = processor.content_length();
    last_status_ = processor.status_code();
    // An unknown length is -1 and passes this test, so such bodies are limited block by block in
    // http_body_data_received().
    if (last_status_ == 200 && max_bytes_ >= 0 && bytes_expected_ > max_bytes_) {
        kest_string_buffer message;
        message.append_printf("Warning in kest_http_downloader::callback_message_received(), server announced %lld bytes, "
                              "more than the %lld expected.  Aborting download.",
                              static_cast<long long>(bytes_expected_), static_cast<long long>(max_bytes_));
        notify(message.text(), KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    if (data_callback_) {
        if (last_status_ == 200) return true;
        notify("Warning in kest_http_downloader::callback_message_received(), download failed in callback mode.",
               KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    if (!destination_.length()) {
        notify("Error in kest_http_downloader::callback_message_received(), NULL destination file name and NULL download data callback.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    kest_string_buffer message;
    if (last_status_ != 200) {
        message.append("Warning in kest_http_downloader::callback_message_received(), download failed for file '")
            .append(destination_.text())
            .append("'.  Aborting download.");
        notify(message.text(), KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    // Opening truncates the destination, so it waits until status and announced size have been
    // accepted; a refused response leaves an existing file untouched.
    if (!open_file()) {
        message.append("Warning in kest_http_downloader::callback_message_received(), unable to open output file '")
            .append(destination_.text())
            .append("'.  Aborting download.");
        notify(message.text(), KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    return true;
}

// Closes the file here because buffered bytes may reach the disk only in fclose, and its failure
// must still count against the download.
void kest_http_downloader::http_message_complete(kest_http_data_processor_oline&) {
    if (file_ && fclose(file_) != 0) {
        // A write the close could not flush: the file is short, so fail it.
        notify("Warning in kest_http_downloader::callback_content_data_received(), unable to write all data to disk.  Bailing.",
               KEST_NOTIFY_SOFTFAIL);
        file_failed_ = true;
    }
    file_ = nullptr;
}

bool kest_http_downloader::open_file() {
    close_file();
    // Never through a symbolic link: whoever placed one would have the body
    // written over the file it points to.
    int fd = open(destination_.text(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Set before fdopen(), because the file is already created or emptied at this point and must
    // be removed if the stream cannot be made.
    file_opened_ = true;
    file_ = fdopen(fd, "wb");
    // After a successful fdopen() the stream owns the descriptor and fclose releases it; only on
    // failure is it closed by hand.
    if (!file_) close(fd);
    return file_ != nullptr;
}

bool kest_http_downloader::http_body_data_received(kest_http_data_processor_oline&, const char* data, int32_t count) {
    if (count <= 0) return false;
    // Checked before the block is passed on, so nothing beyond the maximum is stored. With a
    // maximum of 10000 and 8192 received, a block of 1808 bytes is accepted and one of 1809 is
    // refused.
    if (max_bytes_ >= 0 && bytes_received_ + count > max_bytes_) {
        kest_string_buffer message;
        message.append_printf("Warning in kest_http_downloader::callback_content_data_received(), server sent more than "
                              "the %lld bytes expected.  Aborting download.",
                              static_cast<long long>(max_bytes_));
        notify(message.text(), KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    // Reports zero progress once before the first block. A response with an empty body produces no
    // progress calls.
    if (bytes_received_ == 0 && progress_callback_) progress_callback_(progress_user_, 0, bytes_expected_);
    if (data_callback_) {
        if (!data_callback_(data_user_, data, count)) return false;
    } else if (!file_) {
        notify("Warning in kest_http_downloader::callback_content_data_received(), attempt to download data via callback, only no callback set.",
               KEST_NOTIFY_SOFTFAIL);
        return false;
    } else if (fwrite(data, 1, static_cast<size_t>(count), file_) != static_cast<size_t>(count)) {
        notify("Warning in kest_http_downloader::callback_content_data_received(), unable to write all data to disk.  Bailing.",
               KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    // Counted only after the block was accepted, since read_failed() compares this total with the
    // announced length.
    bytes_received_ += count;
    if (progress_callback_) progress_callback_(progress_user_, bytes_received_, bytes_expected_);
    return true;
}

int32_t kest_http_downloader::http_transmit_body_data(kest_http_data_processor_oline&, char*, int32_t) {
    notify("Error in kest_http_downloader::callback_content_body_get_tx_data(), this callback should never be invoked.",
           KEST_NOTIFY_SANITY);
    return -1;
}
