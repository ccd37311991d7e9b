// kest_http_downloader: a blocking HTTP/1.1 GET for worker threads.
//
// Connects (optionally with TLS), sends one request that asks the server to
// close the connection, and streams the body of a 200 answer into a file or
// to a data callback, in blocks of up to 8192 bytes; the body is never held
// in memory. Runs on the calling thread (the soundpack updater's); every
// connect, write and read waits at most 5000 ms, a download that receives
// nothing for the idle limit or outlasts the overall limit fails.
//
// A download succeeds only when the whole body arrived: all bytes of its
// Content-Length, its final chunk, or (with neither) the server's orderly
// close. A body larger than the caller's maximum fails: a larger
// Content-Length at the headers, before anything is written, any other body
// as soon as it passes the maximum. In file mode the file is opened without
// following a symbolic link, and a failed download deletes what it wrote
// (unless all bytes of its Content-Length were stored). Interim answers
// (100 Continue, 103 Early Hints) are skipped.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "core/string_buffer.h"
#include "net/tcp_socket.h"
#include "updater/http_data_processor.h"

// Receives each body block instead of a file; false aborts the download.
using kest_http_data_callback = bool (*)(void* user, const char* data, int32_t count);
// Bytes received and bytes expected (-1 when the server named no length).
using kest_http_progress_callback = void (*)(void* user, int64_t received, int64_t expected);

class kest_http_downloader : private kest_http_processor_owner {
public:
    static constexpr int32_t block_size = 8192;
    static constexpr int32_t io_timeout_ms = 5000;

    kest_http_downloader() = default;
    ~kest_http_downloader() override;

    // True; false (logged) for a null host. Port 1..65535.
    bool set_connection(const char* host, int32_t port, bool use_tls);
    void set_data_callback(kest_http_data_callback callback, void* user) { data_callback_ = callback; data_user_ = user; }
    void set_progress_callback(kest_http_progress_callback callback, void* user) {
        progress_callback_ = callback;
        progress_user_ = user;
    }
    // Milliseconds without a received byte, and for the whole download, after
    // which it fails. Defaults: 60 s and 30 minutes.
    void set_time_limits(int32_t idle_ms, int32_t overall_ms) { idle_limit_ms_ = idle_ms; overall_limit_ms_ = overall_ms; }
    // Most body bytes accepted; -1 (the default) for no limit.
    void set_max_bytes(int64_t max_bytes) { max_bytes_ = max_bytes; }
    // While a download runs, another thread may set *cancel to end it: it is
    // looked at between reads, at least every cancel_check_ms. Null: none.
    void set_cancel_flag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    static constexpr int32_t cancel_check_ms = 100;

    // GET path with host_header as the Host value; the body goes into
    // destination_file. True when the whole body was stored.
    bool download(const char* host_header, const char* path, const char* destination_file);
    // The same, with the body going to the data callback.
    bool download(const char* host_header, const char* path);

    int64_t bytes_expected() const { return bytes_expected_; }
    int64_t bytes_received() const { return bytes_received_; }
    int32_t last_status() const { return last_status_; }

private:
    bool run_download(const char* host_header, const char* path, const char* destination_file);
    bool send_request(kest_http_data_processor_oline& processor);
    bool receive_response(kest_http_data_processor_oline& processor);
    bool read_failed();
    bool cancelled() const;
    bool open_file();
    void close_file();

    bool http_message_received(kest_http_data_processor_oline& processor) override;
    void http_message_complete(kest_http_data_processor_oline& processor) override;
    bool http_body_data_received(kest_http_data_processor_oline& processor, const char* data, int32_t count) override;
    int32_t http_transmit_body_data(kest_http_data_processor_oline& processor, char* buffer, int32_t size) override;

    kest_string_buffer host_;
    int32_t port_ = 80;
    bool use_tls_ = false;
    kest_string_buffer destination_;
    FILE* file_ = nullptr;
    bool file_opened_ = false;  // this download created or emptied the destination file
    bool keep_file_ = false;    // a failed download whose file holds its whole Content-Length
    bool file_failed_ = false;  // the body could not be written completely
    kest_http_data_callback data_callback_ = nullptr;
    void* data_user_ = nullptr;
    kest_http_progress_callback progress_callback_ = nullptr;
    void* progress_user_ = nullptr;
    int64_t bytes_expected_ = -1;
    int64_t bytes_received_ = 0;
    int32_t last_status_ = 0;
    int32_t idle_limit_ms_ = 60 * 1000;
    int32_t overall_limit_ms_ = 30 * 60 * 1000;
    int64_t max_bytes_ = -1;
    const std::atomic<bool>* cancel_ = nullptr;
    kest_tcp_socket socket_;
};
