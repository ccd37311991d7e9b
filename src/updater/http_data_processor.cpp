/*
 * Builds HTTP GET requests and parses the responses, without touching a socket itself.
 * start_http_GET() queues the request for get_tx_data(), and feed() takes received bytes in pieces
 * of any size. Status, header and chunk-size lines pass through take_byte_as_line() to
 * line_complete(), while body bytes go straight to deliver_body(). The owner hears
 * http_message_received(), then http_body_data_received() for each piece, then
 * http_message_complete(); a false from either of the first two fails the message. After a message
 * ends or fails, feed() takes nothing more until the next start_http_GET().
 */
#include "updater/http_data_processor.h"

#include <cstring>

#include "core/codes.h"
#include "core/notify.h"
#include "core/words.h"

namespace {

// Longest texts kept of a message; assign_limited() cuts the rest instead of failing. The content
// type code and the search for "chunked" work on the header value itself, so a cut does not change
// them.
constexpr int32_t max_reason_length = 255;
constexpr int32_t max_content_type_length = 63;
constexpr int32_t max_transfer_encoding_length = 255;
constexpr int32_t max_host_length = 255;

void notify(const char* message, uint32_t flags) { library_code_notify(message, flags, KEST_AREA_HTTP); }

void warn_with_line(const char* text, const char* line) {
    kest_string_buffer message;
    message.append("Warning in kest_http_data_processor_oline::header_line_parse(), ").append(text).append(line);
    notify(message.text(), KEST_NOTIFY_PERR);
}

void assign_limited(kest_text_buffer& out, const char* text, int32_t limit) {
    out.clear();
    for (int32_t i = 0; text[i] && i < limit; ++i) out.append(text[i]);
}

const char* skip_blanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

bool is_blank_or_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of a header line: the text after its first word, blanks skipped.
const char* header_value(const char* line) {
    const char* p = skip_blanks(line);
    while (!is_blank_or_end(*p)) ++p;
    return skip_blanks(p);
}

// Copies value with commas and semicolons turned into blanks, for word lists.
void list_value(kest_text_buffer& out, const char* value) {
    out.clear();
    for (const char* p = value; *p; ++p) out.append(*p == ',' || *p == ';' ? ' ' : *p);
}

bool first_word_is(const char* line, const char* word) { return word_equal(skip_blanks(line), word); }

// Optional sign and decimal digits, then nothing but blanks; no overflow past limit.
bool parse_length(const char* text, int64_t limit, int64_t* out) {
    const char* p = skip_blanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) return false;
    }
    if (*skip_blanks(p) != 0) return false;
    if (negative && value != 0) return false;
    *out = value;
    return true;
}

// Hexadecimal chunk size, optionally followed by ";extensions" or blanks.
bool parse_chunk_size(const char* text, int64_t limit, int64_t* out) {
    // The digits end at the first other byte: "1a;x" gives 1 * 16 + 10 = 26. Text without a digit,
    // or with anything but blanks or ";" after the digits, is refused.
    const char* p = skip_blanks(text);
    int64_t value = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        int digit;
        if (*p >= '0' && *p <= '9') digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
        else break;
        value = value * 16 + digit;
        if (value > limit) return false;
    }
    if (digits == 0) return false;
    p = skip_blanks(p);
    if (*p != 0 && *p != ';') return false;
    *out = value;
    return true;
}

int32_t content_type_code_of(const char* value) {
    static const struct { const char* name; int32_t code; } codes[] = {
        {"text/plain", 1}, {"text/html", 2}, {"application/x-www-form-urlencoded", 10},
        {"application/xml", 11}, {"application/rss+xml", 12}, {"application/json", 13},
        {"application/octet-stream", 14},
    };
    // Parameters are left out: "text/html; charset=utf-8" is looked up as "text/html" and gives 2.
    // The last byte stays 0 to end the word, and a type cut at 63 bytes matches no entry.
    char word[64] = {};
    int32_t n = 0;
    for (const char* p = value; !is_blank_or_end(*p) && *p != ';' && n < 63; ++p) word[n++] = *p;
    for (const auto& entry : codes)
        if (strcasecmp(word, entry.name) == 0) return entry.code;
    return kest_http_data_processor_oline::content_other;
}

}  // namespace

// A null user removes the credentials and with them the Authorization line; a null password counts
// as empty. The text is encoded in start_http_GET(), so a change takes effect with the next
// request.
void kest_http_data_processor_oline::set_credentials(const char* user, const char* password) {
    credentials_.clear();
    if (!user) return;
    credentials_.append(user).append(':').append(password ? password : "");
}

bool kest_http_data_processor_oline::start_http_GET(const char* host, const char* path) {
    // One request at a time: until the last response is complete or failed, the fields of that
    // message are still in use and a new request is refused.
    if (request_sent_ && !finished_ && !failed_) {
        notify("Error in kest_http_data_processor_oline, attempt to 'start_http_GET' without completing previous message.",
               KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    safe_strcpy(method_, "GET", sizeof method_);
    assign_limited(host_, host ? host : "", max_host_length);
    reset_message();
    finished_ = failed_ = false;

    kest_string_buffer request;
    request.append(method_).append(' ');
    if (!path || !*path) path = "/";
    static const char hex[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        // Bytes 33 to 126 pass as they are, "%" included, so a path escaped beforehand is not
        // escaped twice. A blank becomes "%20", and a line break cannot end the request line
        // early.
        if (*p >= 33 && *p <= 126) {
            request.append(static_cast<char>(*p));
        } else {
            request.append('%').append(hex[*p >> 4]).append(hex[*p & 15]);
        }
    }
    request.append(http_1_0_mode_ ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
    if (request.overflowed()) {
        notify("Error in kest_http_data_processor_oline::start_http_GET(), request path too long.", KEST_NOTIFY_SOFTFAIL);
        return false;
    }
    outgoing_.write(request.text());

    kest_string_buffer headers;
    headers.append("Host: ").append(host_.text()).append("\r\n");
    headers.append("Content-Length: 0\r\n");
    if (credentials_.length()) {
        kest_heap_string_buffer line(1024);
        line.append("Authorization: Basic ");
        kest_base64_encode(line, credentials_.text());
        line.append("\r\n");
        outgoing_.write(headers.text());
        outgoing_.write(line.text());
        headers.clear();
    }
    headers.append("Accept-Encoding: identity\r\n");
    if (expect_100_) headers.append("Expect: 100-continue\r\n");
    // http_version_ comes from the last status line and outlives reset_message(), so the server's
    // earlier answer decides here too. close_after_message_ makes message_complete() report the
    // closing to the owner.
    if (close_requested_ || http_version_ < version_1_1 || http_1_0_mode_) {
        headers.append("Connection: close\r\n");
        close_after_message_ = true;
    }
    headers.append("\r\n");
    outgoing_.write(headers.text());
    request_sent_ = true;
    return true;
}

int32_t kest_http_data_processor_oline::get_tx_data(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    return outgoing_.read_block(buffer, size);
}

// Runs for a new request, for each status line and after an interim answer. A content_length_ of
// -1 means none was given, which end_of_headers() tells apart from 0. The version and
// close_after_message_ are left alone.
void kest_http_data_processor_oline::reset_message() {
    first_line_seen_ = false;
    status_code_ = 0;
    reason_.clear();
    content_length_ = -1;
    content_type_.clear();
    content_type_code_ = content_none;
    transfer_encoding_.clear();
    chunked_ = false;
    chunk_state_ = chunk_size_line;
    chunk_remaining_ = 0;
    body_phase_ = false;
    body_until_close_ = false;
    body_bytes_ = 0;
}

bool kest_http_data_processor_oline::fail() {
    failed_ = true;
    return false;
}

// Returns the bytes used, fewer than count when the message ends inside data, or -1 after a
// failure. The rest is left to the caller.
int32_t kest_http_data_processor_oline::feed(const char* data, int32_t count) {
    if (failed_) return -1;
    if (!data || count <= 0) return 0;
    int32_t used = 0;
    while (used < count && !finished_) {
        // True when raw body bytes are due. With chunked encoding that holds inside a chunk; the
        // size lines and the line ends between chunks go through the line splitter.
        if (body_phase_ && !(chunked_ && chunk_state_ != chunk_data)) {
            int32_t n = deliver_body(data + used, count - used);
            if (n < 0) return -1;
            used += n;
            continue;
        }
        if (!take_byte_as_line(data[used])) return -1;
        // A line that ended before this byte was handled first; when it ended
        // the headers (or a chunk line), this byte belongs to the body.
        if (pending_line_end_ == 1) {
            pending_line_end_ = 0;
            continue;
        }
        ++used;
    }
    return used;
}

// Takes one byte into the line splitter. Sets pending_line_end_ to 1 when a
// line ended before this byte and the body phase now wants the byte instead.
bool kest_http_data_processor_oline::take_byte_as_line(char c) {
    // A line end is held in pending_line_end_ until the next byte shows whether it is half of a
    // pair: CR LF ends one line, LF LF ends two. The marker 1 cannot be mistaken for a held byte,
    // which is 13 or 10.
    if (c == '\r' || c == '\n') {
        if (pending_line_end_ == 0) {
            pending_line_end_ = c;
            return true;
        }
        if (pending_line_end_ != c) {  // CR LF or LF CR: one line end
            pending_line_end_ = 0;
            return line_complete();
        }
        // A second identical line end: the first ended a line, this one may
        // end the next (empty) line.
        pending_line_end_ = 0;
        if (!line_complete()) return false;
        if (finished_ || (body_phase_ && !(chunked_ && chunk_state_ != chunk_data))) {
            pending_line_end_ = 1;  // the byte goes to the body (or is left over)
            return true;
        }
        pending_line_end_ = c;
        return true;
    }
    // An ordinary byte proves that the held line end stood alone. That line is finished first
    // because it decides where the byte goes: in "\n\nx" the empty line can end the headers, and
    // "x" is then body and must not enter line_.
    if (pending_line_end_ != 0) {
        pending_line_end_ = 0;
        if (!line_complete()) return false;
        if (finished_ || (body_phase_ && !(chunked_ && chunk_state_ != chunk_data))) {
            pending_line_end_ = 1;
            return true;
        }
    }
    line_.append(c);
    return true;
}

bool kest_http_data_processor_oline::line_complete() {
    kest_string_buffer line;
    line.append(line_.text());
    line_.clear();
    if (body_phase_) return chunk_line(line.text()) || fail();
    if (!first_line_seen_) {
        // This also skips the line end left over after a chunk of size 0, where chunk_line()
        // completes the message without waiting for it.
        if (line.length() == 0) return true;  // blank lines before a message
        reset_message();
        first_line_seen_ = true;
        ++message_count_;
        return parse_status_line(line.text()) || fail();
    }
    if (line.length() == 0) return end_of_headers() || fail();
    return header_line_parse(line.text()) || fail();
}

bool kest_http_data_processor_oline::parse_status_line(const char* line) {
    const char* p = skip_blanks(line);
    bool ok = false;
    if (strncmp(p, "HTTP/", 5) == 0) {
        const char* v = p + 5;
        if (strncmp(v, "1.0", 3) == 0 && is_blank_or_end(v[3])) http_version_ = version_1_0;
        else if (strncmp(v, "1.1", 3) == 0 && is_blank_or_end(v[3])) http_version_ = version_1_1;
        else if (*v >= '0' && *v <= '9') http_version_ = version_other;
        else http_version_ = 0;
        const char* code = next_arg(p);
        int64_t status = 0;
        if (code && *code >= '0' && *code <= '9') {
            // The loop stops once status reaches 1000, so it cannot overflow: "20000" stops at
            // 2000 and is refused, as the code must lie in 1 to 999.
            const char* q = code;
            while (*q >= '0' && *q <= '9' && status < 1000) status = status * 10 + (*q++ - '0');
            if (status > 0 && status < 1000 && (*q == ' ' || *q == '\t')) {
                const char* reason = skip_blanks(q);
                if (*reason) {
                    status_code_ = static_cast<int32_t>(status);
                    assign_limited(reason_, reason, max_reason_length);
                    ok = true;
                }
            }
        }
    } else {
        char word[64] = {};
        for (int i = 0; i < 63 && !is_blank_or_end(p[i]); ++i) word[i] = p[i];
        kest_string_buffer message;
        message.append("Warning in kest_http_data_processor_oline::try_extract_http_version_number(), got bad http version '")
            .append(word)
            .append("'.");
        notify(message.text(), KEST_NOTIFY_PERR);
        http_version_ = version_other;
    }
    if (!ok) {
        kest_string_buffer message;
        message.append("Warning in kest_http_data_processor_oline::header_line_parse(), failed to parse response line '")
            .append(line)
            .append("'.");
        notify(message.text(), KEST_NOTIFY_PERR);
    }
    return ok;
}

// Returns false for a malformed value in a header it knows, which line_complete() turns into a
// failed message. Lengths and encodings stored here take effect from end_of_headers() on.
bool kest_http_data_processor_oline::header_line_parse(const char* line) {
    const char* value = header_value(line);
    if (first_word_is(line, "Content-Length:")) {
        if (!parse_length(value, max_body_length, &content_length_)) {
            warn_with_line("got bad content length, line: ", line);
            return false;
        }
    } else if (first_word_is(line, "Content-Type:")) {
        if (!*value) {
            warn_with_line("got bad content type line: ", line);
            return false;
        }
        assign_limited(content_type_, value, max_content_type_length);
        content_type_code_ = content_type_code_of(value);
    } else if (first_word_is(line, "Connection:")) {
        kest_string_buffer words;
        list_value(words, value);
        const char* first = skip_blanks(words.text());
        if (!*first) {
            warn_with_line("got bad 'Connection' line: ", line);
            return false;
        }
        if (word_equal(first, "close")) {
            close_after_message_ = true;
        } else if (!word_equal(first, "te") && !word_equal(first, "keep-alive")) {
            kest_string_buffer message;
            message.append("Warning in kest_http_data_processor_oline::header_line_parse(), got questionable 'Connection' line: ")
                .append(line);
            notify(message.text(), KEST_NOTIFY_PWARN);
        }
    } else if (first_word_is(line, "Transfer-Encoding:")) {
        kest_string_buffer words;
        list_value(words, value);
        const char* word = skip_blanks(words.text());
        if (!*word) {
            warn_with_line("got bad transfer encoding line: ", line);
            return false;
        }
        assign_limited(transfer_encoding_, value, max_transfer_encoding_length);
        for (; word && *word; word = next_arg(word))
            if (word_equal(word, "chunked")) chunked_ = true;
    }
    return true;  // every other header is ignored
}

bool kest_http_data_processor_oline::end_of_headers() {
    if (status_code_ <= 0) return false;
    // An interim answer (100 Continue, 103 Early Hints, ...) has no body and
    // the real response follows on the same connection: the owner never
    // hears of it. 101 is final: it switches protocols, which no request asked for.
    if (status_code_ >= 100 && status_code_ <= 199 && status_code_ != 101) {
        reset_message();
        return true;
    }
    // Nothing follows the headers in these cases, and waiting for a body would hang on an open
    // connection. A length of 0 counts only without chunked, since chunks carry their own sizes.
    bool has_body = !((status_code_ >= 100 && status_code_ <= 199) || status_code_ == 204 || status_code_ == 304 ||
                      strcmp(method_, "HEAD") == 0 || (content_length_ == 0 && !chunked_));
    if (!owner_->http_message_received(*this)) return false;
    if (!has_body) {
        message_complete();
        return true;
    }
    body_phase_ = true;
    chunk_state_ = chunk_size_line;
    // With neither chunks nor a length, the end of the connection marks the end of the body, and
    // end_of_stream() completes the message.
    body_until_close_ = !chunked_ && content_length_ < 0;
    return true;
}

bool kest_http_data_processor_oline::chunk_line(const char* line) {
    // For a chunk "hello" the line "5" sets chunk_remaining_ to 5, deliver_body() takes the 5
    // bytes and sets chunk_data_end, and the empty line after them leads back to chunk_size_line.
    // Text in place of that empty line means that size and data disagree.
    if (chunk_state_ == chunk_data_end) {
        if (*line) return false;
        chunk_state_ = chunk_size_line;
        return true;
    }
    int64_t size = 0;
    if (!parse_chunk_size(line, max_body_length, &size)) return false;
    if (size == 0) {
        message_complete();
        return true;
    }
    chunk_remaining_ = size;
    chunk_state_ = chunk_data;
    return true;
}

int32_t kest_http_data_processor_oline::deliver_body(const char* data, int32_t count) {
    // Takes no more than belongs to the body: with a length of 10, 8 bytes delivered and 5
    // offered, it takes 2 and feed() leaves 3. For chunked messages content_length_ is ignored.
    int64_t take = count;
    if (chunked_) take = take < chunk_remaining_ ? take : chunk_remaining_;
    else if (!body_until_close_) take = take < content_length_ - body_bytes_ ? take : content_length_ - body_bytes_;
    int32_t n = static_cast<int32_t>(take);
    if (n > 0 && !owner_->http_body_data_received(*this, data, n)) {
        fail();
        return -1;
    }
    body_bytes_ += n;
    if (chunked_) {
        chunk_remaining_ -= n;
        if (chunk_remaining_ == 0) chunk_state_ = chunk_data_end;
    } else if (!body_until_close_ && body_bytes_ >= content_length_) {
        message_complete();
    }
    return n;
}

// The owner is told before finished_ is set, so a start_http_GET() from inside
// http_message_complete() is refused as incomplete. http_connection_closing() comes when the
// message already counts as finished.
void kest_http_data_processor_oline::message_complete() {
    owner_->http_message_complete(*this);
    body_phase_ = false;
    finished_ = true;
    if (close_after_message_) owner_->http_connection_closing(*this);
}

// For the moment the connection has ended. It completes a body that had no given length; a message
// cut short in its headers, before its full length or between chunks gives false.
bool kest_http_data_processor_oline::end_of_stream() {
    if (failed_) return false;
    if (finished_) return true;
    if (body_phase_ && body_until_close_) {
        message_complete();
        return true;
    }
    return false;
}
