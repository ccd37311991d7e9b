// kest_http_data_processor_oline: the HTTP/1.x message engine of the client.
//
// A plain class fed bytes: it builds a GET request into its outgoing queue,
// splits received bytes into lines, parses the status line and headers and
// delivers the body by Content-Length, by chunks or until the connection
// closes. It knows nothing of sockets; its owner moves the bytes and hears of
// the message through kest_http_processor_owner. One processor serves one
// request; only the client role is built.
#pragma once

#include <cstdint>

#include "core/data_queue.h"
#include "core/string_buffer.h"

class kest_http_data_processor_oline;

// What the processor tells its owner. Returning false from a bool callback
// fails the message (feed() then gives -1).
class kest_http_processor_owner {
public:
    virtual ~kest_http_processor_owner() = default;
    // A finished message asked for the connection to be closed.
    virtual void http_connection_closing(kest_http_data_processor_oline&) {}
    // Status line and headers are complete; the body (if any) follows.
    virtual bool http_message_received(kest_http_data_processor_oline&) = 0;
    virtual void http_message_complete(kest_http_data_processor_oline&) {}
    // One block of body bytes (never empty when called by the processor).
    virtual bool http_body_data_received(kest_http_data_processor_oline&, const char* data, int32_t count) = 0;
    // Body bytes of an outgoing request; a GET has none. -1 fails.
    virtual int32_t http_transmit_body_data(kest_http_data_processor_oline&, char* buffer, int32_t size) { return -1; }
};

class kest_http_data_processor_oline {
public:
    // Content-Type codes (first word of the value, case-insensitive).
    enum content_type_code : int32_t {
        content_none = 0,
        content_text_plain = 1,
        content_text_html = 2,
        content_form_urlencoded = 10,
        content_application_xml = 11,
        content_rss_xml = 12,
        content_json = 13,
        content_octet_stream = 14,
        content_other = 99,
    };
    // The peer's HTTP version as the processor records it.
    static constexpr int32_t version_1_0 = 10;
    static constexpr int32_t version_1_1 = 11;
    static constexpr int32_t version_other = 20;

    explicit kest_http_data_processor_oline(kest_http_processor_owner* owner) : owner_(owner) {}
    kest_http_data_processor_oline(const kest_http_data_processor_oline&) = delete;
    kest_http_data_processor_oline& operator=(const kest_http_data_processor_oline&) = delete;

    // Options; set them before start_http_GET.
    void set_http_1_0_mode(bool on) { http_1_0_mode_ = on; }
    void set_close_requested(bool on) { close_requested_ = on; }
    void set_expect_100(bool on) { expect_100_ = on; }
    // Sends "Authorization: Basic ..." with every request; null user clears.
    void set_credentials(const char* user, const char* password);

    // Queues a GET request for path (empty means "/"; bytes outside 33..126
    // are sent as %xx). False while an earlier request is still unanswered.
    bool start_http_GET(const char* host, const char* path);

    // Copies up to size queued outgoing bytes into buffer; returns the count.
    int32_t get_tx_data(char* buffer, int32_t size);
    int32_t tx_bytes_pending() const { return outgoing_.bytes_available(); }

    // Feeds received bytes. Returns the bytes consumed (fewer than count once
    // the response is complete: the rest is ignored), or -1 once the message
    // has failed (every later call gives -1 too).
    int32_t feed(const char* data, int32_t count);
    // The peer ended the stream. True when that ends the message properly:
    // it was already complete, or its body runs until the connection closes
    // (which completes it now). A body cut short by length or chunks, or a
    // response without complete headers, gives false.
    bool end_of_stream();

    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    bool headers_complete() const { return body_phase_ || finished_; }
    bool close_after_message() const { return close_after_message_; }
    int32_t http_version() const { return http_version_; }
    int32_t status_code() const { return status_code_; }
    const char* reason() const { return reason_.text(); }
    // Bytes; -1 when the response named none.
    int64_t content_length() const { return content_length_; }
    const char* content_type() const { return content_type_.text(); }
    int32_t content_type_code() const { return content_type_code_; }
    const char* transfer_encoding() const { return transfer_encoding_.text(); }
    bool chunked() const { return chunked_; }
    int64_t body_bytes_delivered() const { return body_bytes_; }
    int32_t message_count() const { return message_count_; }

    // Largest Content-Length or chunk size accepted (bytes).
    static constexpr int64_t max_body_length = int64_t{1} << 50;

private:
    enum chunk_state_t { chunk_size_line = 1, chunk_data = 2, chunk_data_end = 3 };

    bool take_byte_as_line(char c);
    bool line_complete();
    bool parse_status_line(const char* line);
    bool header_line_parse(const char* line);
    bool end_of_headers();
    bool chunk_line(const char* line);
    int32_t deliver_body(const char* data, int32_t count);
    void message_complete();
    bool fail();
    void reset_message();

    kest_http_processor_owner* owner_;
    kest_string_buffer line_;
    char pending_line_end_ = 0;  // a CR or LF that may pair with the next byte
    kest_data_queue outgoing_;

    bool first_line_seen_ = false;
    int32_t message_count_ = 0;
    char method_[32] = "GET";
    bool request_sent_ = false;
    int32_t http_version_ = version_other;
    int32_t status_code_ = 0;
    kest_string_buffer reason_;
    int64_t content_length_ = -1;
    kest_string_buffer content_type_;
    int32_t content_type_code_ = content_none;
    kest_string_buffer transfer_encoding_;
    bool chunked_ = false;
    int32_t chunk_state_ = chunk_size_line;
    int64_t chunk_remaining_ = 0;
    bool body_phase_ = false;
    bool body_until_close_ = false;
    int64_t body_bytes_ = 0;
    kest_string_buffer host_;

    bool http_1_0_mode_ = false;
    bool close_after_message_ = false;
    bool close_requested_ = false;
    bool expect_100_ = false;
    bool finished_ = false;
    bool failed_ = false;
    kest_heap_string_buffer credentials_{512};  // "user:password", empty when unset; never logged
};
