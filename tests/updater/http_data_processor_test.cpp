#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "updater/http_data_processor.h"

namespace {

// Everything the processor reported, for comparing feeds split differently.
struct outcome {
    int32_t consumed = 0;
    bool failed = false;
    bool finished = false;
    bool ended_by_close = false;  // end_of_stream() accepted the end
    int32_t status = 0;
    std::string reason;
    int32_t version = 0;
    int64_t content_length = 0;
    int32_t content_type_code = 0;
    bool chunked = false;
    bool close_after = false;
    std::string body;
    int received = 0, completed = 0, closing = 0;

    bool operator==(const outcome&) const = default;
};

void PrintTo(const outcome& o, std::ostream* out) {
    *out << "{consumed " << o.consumed << ", failed " << o.failed << ", finished " << o.finished << ", closed ok "
         << o.ended_by_close << ", status " << o.status << " '" << o.reason << "', version " << o.version << ", length "
         << o.content_length << ", body '" << o.body << "', received/completed/closing " << o.received << "/"
         << o.completed << "/" << o.closing << "}";
}

class recorder : public kest_http_processor_owner {
public:
    outcome result;
    bool refuse_message = false;
    bool refuse_body = false;

    void http_connection_closing(kest_http_data_processor_oline&) override { ++result.closing; }
    bool http_message_received(kest_http_data_processor_oline&) override {
        ++result.received;
        return !refuse_message;
    }
    void http_message_complete(kest_http_data_processor_oline&) override { ++result.completed; }
    bool http_body_data_received(kest_http_data_processor_oline&, const char* data, int32_t count) override {
        EXPECT_GT(count, 0);
        result.body.append(data, static_cast<size_t>(count));
        return !refuse_body;
    }
};

// Feeds the response in the given pieces (sizes), then reports the stream's end.
outcome run(const std::string& response, const std::vector<size_t>& pieces) {
    recorder owner;
    kest_http_data_processor_oline processor(&owner);
    processor.set_close_requested(true);
    EXPECT_TRUE(processor.start_http_GET("host", "/x"));
    size_t at = 0;
    for (size_t piece : pieces) {
        int32_t n = processor.feed(response.data() + at, static_cast<int32_t>(piece));
        at += piece;
        if (n < 0) {
            owner.result.failed = true;
            break;
        }
        owner.result.consumed += n;
    }
    if (!owner.result.failed) owner.result.ended_by_close = processor.end_of_stream();
    outcome& r = owner.result;
    r.failed = r.failed || processor.failed();
    r.finished = processor.finished();
    r.status = processor.status_code();
    r.reason = processor.reason();
    r.version = processor.http_version();
    r.content_length = processor.content_length();
    r.content_type_code = processor.content_type_code();
    r.chunked = processor.chunked();
    r.close_after = processor.close_after_message();
    if (r.failed) r.consumed = 0;  // how far a failing feed got depends on the pieces
    return r;
}

outcome run_whole(const std::string& response) { return run(response, {response.size()}); }

// The same response fed whole, one byte at a time, split in two at every byte
// and cut at random points must give the same outcome.
void expect_split_invariant(const std::string& response) {
    SCOPED_TRACE(response);
    outcome whole = run_whole(response);
    EXPECT_EQ(run(response, std::vector<size_t>(response.size(), 1)), whole) << "byte by byte";
    for (size_t i = 1; i < response.size(); ++i)
        EXPECT_EQ(run(response, {i, response.size() - i}), whole) << "split at " << i;
    std::mt19937 random(12345);
    for (int round = 0; round < 30; ++round) {
        std::vector<size_t> pieces;
        size_t left = response.size();
        while (left > 0) {
            size_t piece = std::min(left, static_cast<size_t>(random() % 7 + 1));
            pieces.push_back(piece);
            left -= piece;
        }
        EXPECT_EQ(run(response, pieces), whole) << "random round " << round;
    }
}

struct response_case {
    const char* name;
    std::string response;
    bool failed;
    bool finished_before_close;
    bool ended_by_close;
    int32_t status;
    std::string body;
};

const std::string ok_head = "HTTP/1.1 200 OK\r\n";

TEST(HttpDataProcessor, ResponsesParseTheSameHoweverTheyAreSplit) {
    const std::vector<response_case> cases = {
        {"by length", ok_head + "Content-Length: 5\r\n\r\nhello", false, true, true, 200, "hello"},
        {"by length, bytes after it left over", ok_head + "Content-Length: 2\r\n\r\nhello", false, true, true, 200, "he"},
        {"by length, cut short", ok_head + "Content-Length: 1000\r\n\r\nhello", false, false, false, 200, "hello"},
        {"chunked 5 and 3", ok_head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n", false, true,
         true, 200, "helloabc"},
        {"chunked with extension and upper-case size",
         ok_head + "Transfer-Encoding: gzip, chunked\r\n\r\nA;x=y\r\n0123456789\r\n0\r\n\r\n", false, true, true, 200,
         "0123456789"},
        {"chunked without final chunk", ok_head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false, false, false,
         200, "hello"},
        {"chunked data not followed by an empty line", ok_head + "Transfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n",
         true, false, false, 200, "he"},
        {"chunk size not a number", ok_head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n", true, false, false, 200, ""},
        {"chunk size overflowing", ok_head + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\nx", true, false, false,
         200, ""},
        {"until close", "HTTP/1.0 200 OK\r\n\r\nabc\r\ndef", false, false, true, 200, "abc\r\ndef"},
        {"line feeds only", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, true, true, 200, "abc"},
        {"line feed then carriage return", "HTTP/1.1 200 OK\n\rContent-Length: 3\n\r\n\rabc", false, true, true, 200, "abc"},
        {"carriage returns only", "HTTP/1.1 200 OK\rContent-Length: 3\r\rabc", false, true, true, 200, "abc"},
        {"blank lines before the status line", "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", false, true, true,
         200, "z"},
        {"interim continue, then the answer", "HTTP/1.1 100 Continue\r\n\r\n" + ok_head + "Content-Length: 2\r\n\r\nok",
         false, true, true, 200, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\nleft over", false, true, true, 204, ""},
        {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", false, true, true, 304, ""},
        {"length zero", ok_head + "Content-Length: 0\r\n\r\n", false, true, true, 200, ""},
        {"not found with a body", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnah", false, true, true, 404, "nah"},
        {"long reason text", "HTTP/1.1 200 Quite All Right Thank You\r\nContent-Length: 1\r\n\r\nq", false, true, true, 200,
         "q"},
        {"status without reason", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nq", true, false, false, 0, ""},
        {"status not a number", "HTTP/1.1 abc OK\r\n\r\n", true, false, false, 0, ""},
        {"status zero", "HTTP/1.1 0 OK\r\n\r\n", true, false, false, 0, ""},
        {"not a status line", "GET / HTTP/1.1\r\n\r\n", true, false, false, 0, ""},
        {"headers never end", ok_head + "Content-Length: 5\r\n", false, false, false, 200, ""},
    };
    log_capture quiet;  // the failing cases log once per feed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome whole = run_whole(c.response);
        EXPECT_EQ(whole.failed, c.failed);
        EXPECT_EQ(whole.completed > 0 && !whole.failed && whole.status >= 200, c.finished_before_close || c.ended_by_close);
        EXPECT_EQ(whole.ended_by_close, c.ended_by_close);
        EXPECT_EQ(whole.status, c.status);
        EXPECT_EQ(whole.body, c.body);
        expect_split_invariant(c.response);
    }
}

TEST(HttpDataProcessor, FinishedResponseLeavesLaterBytesUnconsumed) {
    std::string response = ok_head + "Content-Length: 2\r\n\r\nokEXTRA";
    outcome r = run_whole(response);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.consumed, static_cast<int32_t>(response.size() - 5));
    std::string chunked = ok_head + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n";
    EXPECT_EQ(run_whole(chunked).consumed, static_cast<int32_t>(chunked.size() - 2));  // the closing empty line
}

struct header_case {
    const char* header;
    bool fails;
    int64_t content_length;
    int32_t type_code;
    bool chunked;
    bool close_after;
    const char* logged;  // part of the log line, or ""
};

TEST(HttpDataProcessor, HeaderRules) {
    const std::vector<header_case> cases = {
        {"Content-Length: 12", false, 12, 0, false, false, ""},
        {"content-length:   +7", false, 7, 0, false, false, ""},
        {"CONTENT-LENGTH: -0", false, 0, 0, false, false, ""},
        {"Content-Length: 9007199254740992000", true, -1, 0, false, false, "got bad content length, line: Content-Length: 9"},
        {"Content-Length: -5", true, -1, 0, false, false, "got bad content length"},
        {"Content-Length: abc", true, -1, 0, false, false, "got bad content length"},
        {"Content-Length: 5x", true, -1, 0, false, false, "got bad content length"},
        {"Content-Length:", true, -1, 0, false, false, "got bad content length"},
        {"Content-Type: text/html; charset=utf-8", false, -1, 2, false, false, ""},
        {"Content-Type: TEXT/PLAIN", false, -1, 1, false, false, ""},
        {"Content-Type: application/octet-stream", false, -1, 14, false, false, ""},
        {"Content-Type: application/json", false, -1, 13, false, false, ""},
        {"Content-Type: image/png", false, -1, 99, false, false, ""},
        {"Content-Type:", true, -1, 0, false, false, "got bad content type line: Content-Type:"},
        {"Connection: close", false, -1, 0, false, true, ""},
        {"Connection: Keep-Alive", false, -1, 0, false, false, ""},
        {"Connection: te, close", false, -1, 0, false, false, ""},
        {"Connection: upgrade", false, -1, 0, false, false, "got questionable 'Connection' line: Connection: upgrade"},
        {"Connection: ,;", true, -1, 0, false, false, "got bad 'Connection' line"},
        {"Transfer-Encoding: gzip;q=1,chunked", false, -1, 0, true, false, ""},
        {"Transfer-Encoding: identity", false, -1, 0, false, false, ""},
        {"Transfer-Encoding:", true, -1, 0, false, false, "got bad transfer encoding line"},
        {"X-Whatever: Content-Length: 5", false, -1, 0, false, false, ""},
        {"Content-Length : 5", false, -1, 0, false, false, ""},  // not the header's first word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        log_capture log;
        recorder owner;
        kest_http_data_processor_oline processor(&owner);
        ASSERT_TRUE(processor.start_http_GET("h", "/"));  // no close requested
        std::string head = "HTTP/1.1 200 OK\r\n" + std::string(c.header) + "\r\n\r\n";
        int32_t n = processor.feed(head.data(), static_cast<int32_t>(head.size()));
        EXPECT_EQ(n < 0, c.fails);
        EXPECT_EQ(owner.result.received, c.fails ? 0 : 1);
        if (!c.fails) {
            EXPECT_EQ(processor.content_length(), c.content_length);
            EXPECT_EQ(processor.content_type_code(), c.type_code);
            EXPECT_EQ(processor.chunked(), c.chunked);
            EXPECT_EQ(processor.close_after_message(), c.close_after);
        }
        if (*c.logged) { EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text(); }
        else EXPECT_EQ(log.text(), "");
    }
}

TEST(HttpDataProcessor, StatusLineVersionsAndTheirLogLines) {
    struct { const char* line; int32_t version; bool fails; const char* logged; } cases[] = {
        {"HTTP/1.0 200 OK", 10, false, ""},
        {"HTTP/1.1 200 OK", 11, false, ""},
        {"HTTP/2 200 OK", 20, false, ""},
        {"HTTP/x 200 OK", 0, false, ""},
        {"HTTP/1.1 200", 11, true,
         "Warning in kest_http_data_processor_oline::header_line_parse(), failed to parse response line 'HTTP/1.1 200'."},
        {"ICY 200 OK", 20, true,
         "Warning in kest_http_data_processor_oline::try_extract_http_version_number(), got bad http version 'ICY'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log_capture log;
        recorder owner;
        kest_http_data_processor_oline processor(&owner);
        processor.start_http_GET("h", "/");
        std::string head = std::string(c.line) + "\r\nContent-Length: 0\r\n\r\n";
        EXPECT_EQ(processor.feed(head.data(), static_cast<int32_t>(head.size())) < 0, c.fails);
        EXPECT_EQ(processor.http_version(), c.version);
        if (*c.logged) { EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text(); }
    }
}

TEST(HttpDataProcessor, InterimAnswersAreSkippedAndTheOwnerHearsOnlyTheFinalOne) {
    // An owner that took an interim answer for the response would refuse its
    // status (every download failed on a 100 or 103 before the real answer).
    for (const std::string interim : {"HTTP/1.1 100 Continue\r\n\r\n",
                                      "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n",
                                      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"}) {
        std::string response = interim + "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx";
        outcome r = run_whole(response);
        EXPECT_EQ(r.received, 1) << interim;
        EXPECT_EQ(r.completed, 1) << interim;
        EXPECT_EQ(r.closing, 1) << interim;  // close was requested; only the final message closes
        EXPECT_EQ(r.status, 200) << interim;
        EXPECT_EQ(r.body, "x") << interim;
        expect_split_invariant(response);
    }
    // 101 switches protocols, which no request asks for: it is the final answer.
    outcome r = run_whole("HTTP/1.1 101 Switching Protocols\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_EQ(r.received, 1);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.body, "");
}

TEST(HttpDataProcessor, OwnerRefusalsFailTheMessage) {
    for (bool refuse_message : {true, false}) {
        recorder owner;
        owner.refuse_message = refuse_message;
        owner.refuse_body = !refuse_message;
        kest_http_data_processor_oline processor(&owner);
        processor.start_http_GET("h", "/");
        std::string response = ok_head + "Content-Length: 3\r\n\r\nabc";
        EXPECT_EQ(processor.feed(response.data(), static_cast<int32_t>(response.size())), -1);
        EXPECT_TRUE(processor.failed());
        EXPECT_EQ(processor.feed("x", 1), -1);  // stays failed
        EXPECT_FALSE(processor.end_of_stream());
    }
}

std::string request_of(kest_http_data_processor_oline& processor) {
    std::string out;
    char block[7];  // small, to take the queue out in several pieces
    int32_t n;
    while ((n = processor.get_tx_data(block, sizeof block)) > 0) out.append(block, static_cast<size_t>(n));
    return out;
}

TEST(HttpDataProcessor, RequestBytes) {
    recorder owner;
    {
        kest_http_data_processor_oline processor(&owner);
        processor.set_close_requested(true);
        ASSERT_TRUE(processor.start_http_GET("sounds.example:8080", "/sound pack/d\xc8%?#.ogg"));
        EXPECT_EQ(request_of(processor),
                  "GET /sound%20pack/d%c8%?#.ogg HTTP/1.1\r\nHost: sounds.example:8080\r\nContent-Length: 0\r\n"
                  "Accept-Encoding: identity\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(processor.close_after_message());
        // An unanswered request blocks the next one.
        log_capture log;
        EXPECT_FALSE(processor.start_http_GET("h", "/again"));
        EXPECT_NE(log.text().find("Error in kest_http_data_processor_oline, attempt to 'start_http_GET' without completing "
                                  "previous message."),
                  std::string::npos);
        EXPECT_EQ(request_of(processor), "");
    }
    {
        kest_http_data_processor_oline processor(&owner);
        processor.set_credentials("Aladdin", "open sesame");
        processor.set_expect_100(true);
        ASSERT_TRUE(processor.start_http_GET("h", ""));
        EXPECT_EQ(request_of(processor),
                  "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                  "Accept-Encoding: identity\r\nExpect: 100-continue\r\n\r\n");
        EXPECT_FALSE(processor.close_after_message());
    }
    {
        kest_http_data_processor_oline processor(&owner);
        processor.set_http_1_0_mode(true);
        ASSERT_TRUE(processor.start_http_GET("h", "/a"));
        EXPECT_EQ(request_of(processor),
                  "GET /a HTTP/1.0\r\nHost: h\r\nContent-Length: 0\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    }
}

}  // namespace
