#include <gtest/gtest.h>
#include <atomic>
#include <poll.h>
#include <string>
#include <vector>

#include "http_test_servers.h"
#include "net/tls_context.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "updater/http_downloader.h"

using namespace http_test;

namespace {

// Keeps the progress reports in the order they came, so that a test can look at the first and the
// last pair. The user pointer must be the address of a progress_log, because record() casts it
// back without a check.
struct progress_log {
    std::vector<std::pair<int64_t, int64_t>> calls;
    static void record(void* user, int64_t received, int64_t expected) {
        static_cast<progress_log*>(user)->calls.emplace_back(received, expected);
    }
};

// Receives the body in callback mode. The bytes are appended before the answer is given, so body
// also holds the block that was refused, and its size shows how much had been delivered when the
// download was told to stop.
struct collected {
    std::string body;
    bool refuse = false;
    static bool take(void* user, const char* data, int32_t count) {
        auto* self = static_cast<collected*>(user);
        self->body.append(data, static_cast<size_t>(count));
        // False tells the downloader to stop, which makes download() fail.
        return !self->refuse;
    }
};

// Makes content that a text-minded transfer would damage. The low byte of (i * 7919) >> 3 starts
// 0, 221, 187 and repeats every 2048 positions; within one such period each byte value occurs
// eight times, so NUL, CR and LF are all present.
std::string binary_content(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
    return s;
}

class HttpDownloader : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes gtest skip the test body. This runs before each test, so
    // init_ssl() has to return 1 on repeated calls in one process too.
    void SetUp() override { ASSERT_EQ(init_ssl(), 1); }
    // A fresh output directory per test, deleted with the fixture, so a file left by one test
    // cannot affect the existence checks of another.
    scratch_dir files;
};

TEST_F(HttpDownloader, FileFromNginxWithEscapedNameAndProgress) {
    scratch_dir site;
    std::string content = binary_content(100000);
    // The name holds a space and the single byte 0xC8, which is not valid UTF-8 on its own. The
    // hex escape ends at the dot because a dot is no hex digit; a letter from a to f there would
    // be swallowed into the escape.
    write_file(site / "sound pack/d\xc8.ogg", content);
    nginx_server server(site.path());
    ASSERT_TRUE(server.up());

    kest_http_downloader downloader;
    progress_log progress;
    downloader.set_progress_callback(progress_log::record, &progress);
    // The address to connect to is set here, apart from the host name passed to download(), which
    // goes into the Host header.
    ASSERT_TRUE(downloader.set_connection("127.0.0.1", server.port(), false));
    fs::path out = files / "out.bin";
    ASSERT_TRUE(downloader.download("localhost", "/sound pack/d\xc8.ogg", out.c_str()));
    EXPECT_EQ(read_whole_file(out), content);
    // The slash stays as it is, the space becomes %20 and the byte 0xC8 becomes %c8 in lower case.
    // access_logged() polls, since the log line may appear after the client has finished.
    EXPECT_TRUE(server.access_logged("GET /sound%20pack/d%c8.ogg HTTP/1.1")) << server.access_log();
    // Three calls are the least that show progress during the transfer: one at zero bytes once the
    // length is known, one at the end, and at least one between them.
    ASSERT_GE(progress.calls.size(), 3u);
    EXPECT_EQ(progress.calls.front(), std::make_pair(int64_t{0}, int64_t{100000}));
    EXPECT_EQ(progress.calls.back(), std::make_pair(int64_t{100000}, int64_t{100000}));

    // The same downloader runs a second download on a new connection.
    write_file(site / "b.txt", "second");
    // The output file still holds the 100000 bytes of the first download, so the comparison below
    // also proves that the old content is replaced and not just overwritten at its start.
    ASSERT_TRUE(downloader.download("localhost", "/b.txt", out.c_str()));
    EXPECT_EQ(read_whole_file(out), "second");
}

TEST_F(HttpDownloader, NotFoundFailsInBothModes) {
    scratch_dir site;
    nginx_server server(site.path());
    ASSERT_TRUE(server.up());
    {
        // Each mode has its own log_capture in its own block, so a message from the file download
        // cannot satisfy the check for the callback download.
        log_capture log;
        kest_http_downloader downloader;
        downloader.set_connection("127.0.0.1", server.port(), false);
        fs::path out = files / "missing.bin";
        EXPECT_FALSE(downloader.download("localhost", "/missing", out.c_str()));
        EXPECT_EQ(downloader.last_status(), 404);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_NE(log.text().find("Warning in kest_http_downloader::callback_message_received(), download failed for file '" +
                                  out.string() + "'.  Aborting download."),
                  std::string::npos)
            << log.text();
    }
    {
        log_capture log;
        kest_http_downloader downloader;
        collected sink;
        downloader.set_connection("127.0.0.1", server.port(), false);
        downloader.set_data_callback(collected::take, &sink);
        EXPECT_FALSE(downloader.download("localhost", "/missing"));
        // The 404 answer carries an error page as its body, and none of it may reach the callback.
        EXPECT_EQ(sink.body, "");
        EXPECT_NE(log.text().find("download failed in callback mode."), std::string::npos);
    }
}

TEST_F(HttpDownloader, CallbackModeAndARefusingCallback) {
    scratch_dir site;
    std::string content = binary_content(50000);
    write_file(site / "list.gz", content);
    nginx_server server(site.path());
    ASSERT_TRUE(server.up());

    kest_http_downloader downloader;
    collected sink;
    downloader.set_connection("127.0.0.1", server.port(), false);
    downloader.set_data_callback(collected::take, &sink);
    ASSERT_TRUE(downloader.download("localhost", "/list.gz"));
    EXPECT_EQ(sink.body, content);

    // Assigning to the same object empties the body and switches on refusal while the registered
    // pointer &sink stays valid, so the callback needs no second registration.
    sink = collected{"", true};
    EXPECT_FALSE(downloader.download("localhost", "/list.gz"));
    // The served file has 50000 bytes. A downloader that ignored the refusal would go on
    // delivering and pass 8192 bytes.
    EXPECT_LE(sink.body.size(), 8192u);  // stopped at the first block
}

TEST_F(HttpDownloader, OverTls) {
    scratch_dir site;
    write_file(site / "secret.ogg", "over tls");
    net_test::certificate certificate;
    nginx_server server(site.path(), &certificate);
    ASSERT_TRUE(server.up());

    kest_http_downloader downloader;
    // The third argument selects TLS. Calling set_connection() again on the same downloader
    // replaces this choice, as the second half of the test does.
    downloader.set_connection("127.0.0.1", server.port(), true);
    fs::path out = files / "tls.bin";
    ASSERT_TRUE(downloader.download("localhost", "/secret.ogg", out.c_str()));
    EXPECT_EQ(read_whole_file(out), "over tls");

    // Plain HTTP to the TLS port gets an error page, not the file.
    downloader.set_connection("127.0.0.1", server.port(), false);
    EXPECT_FALSE(downloader.download("localhost", "/secret.ogg", out.c_str()));
}

TEST_F(HttpDownloader, ArgumentErrorsAndRefusedConnection) {
    log_capture log;
    kest_http_downloader downloader;
    // The calls below each provoke a different message, and every message must appear exactly
    // once. The order matters: the calls that expect file mode come before the data callback is
    // registered, since afterwards a call with a file name is itself an error.
    EXPECT_FALSE(downloader.set_connection(nullptr, 80, false));
    downloader.set_connection("127.0.0.1", net_test::unused_port(), false);
    EXPECT_FALSE(downloader.download(nullptr, "/", "f"));
    EXPECT_FALSE(downloader.download("h", nullptr, "f"));
    EXPECT_FALSE(downloader.download("h", "/", nullptr));
    // Without a file name or a callback the body has nowhere to go, which gets a message of its
    // own, different from the one for a null file name.
    EXPECT_FALSE(downloader.download("h", "/"));
    EXPECT_FALSE(downloader.download("h", "/", (files / "f").c_str()));  // nothing listens
    collected sink;
    downloader.set_data_callback(collected::take, &sink);
    // The port is still the unused one, yet "connect failed" may be logged just once in the whole
    // test, so this mistake has to be caught before a connection is tried.
    EXPECT_FALSE(downloader.download("h", "/", "f"));
    for (const char* line : {
             "Error in kest_http_downloader::set_connection(), NULL host name.",
             "Error in kest_http_downloader::download(), NULL host.",
             "Error in kest_http_downloader::download(), NULL path.",
             "Error in kest_http_downloader::download(), NULL destination file name.",
             "Error in kest_http_downloader::download(), NULL destination file name and NULL download data callback.",
             "Error in kest_http_downloader::download(), connect failed.",
             "Error in kest_http_downloader::download(), attempt to do file based download after setting data callback.",
         })
        EXPECT_EQ(count_of(log.text(), line), 1u) << line << "\n" << log.text();
}

// One scripted reply and the outcome it must have. The field file is read for successful rows and
// file_kept for failing ones, so the other field has no effect. The pointer logged must not be
// null, because its first character is tested.
struct raw_case {
    const char* name;
    std::string reply;
    bool ok;
    std::string file;      // expected content when ok
    bool file_kept;        // when failing: is a file left behind?
    const char* logged;    // part of the log, or ""
};

TEST_F(HttpDownloader, RepliesRealServersDoNotSend) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // What ends a body decides most rows. With a length of 1000 and 600 bytes sent, the close is
    // an error; with a length of 4, reading stops after "four" and the rest is ignored; with
    // neither length nor chunking, the close is the normal end. A chunked body needs its zero
    // chunk, so "hello" alone fails although that chunk is complete. A 100 or 103 reply is skipped
    // and the next status line counts.
    const std::vector<raw_case> cases = {
        {"chunked 5 and 3", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n", true, "helloabc",
         true, ""},
        {"chunked body that stops", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nab", false, "", false,
         "blocking read failed, unknown file state.  Deleting file."},
        {"chunked without the final chunk", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false, "", false,
         "Deleting file."},
        {"cut-off body", ok + "Content-Length: 1000\r\n\r\n" + std::string(600, 'x'), false, "", false, "Deleting file."},
        {"more bytes than announced", ok + "Content-Length: 4\r\n\r\nfour and more", true, "four", true, ""},
        {"body until close", "HTTP/1.0 200 OK\r\n\r\nuntil the end", true, "until the end", true, ""},
        {"bad status line", "HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nhi", false, "", false, "http data fetch failed."},
        {"bad length", ok + "Content-Length: 12x\r\n\r\nhi", false, "", false, "got bad content length"},
        {"closed before the headers end", ok + "Content-Length: 2\r\n", false, "", false, "Deleting file."},
        {"closed before answering", "", false, "", false, "Deleting file."},
        {"chunk framing broken after the body began", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n",
         false, "", false, "http data fetch failed."},
        {"interim continue, then the answer", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok",
         true, "ok", true, ""},
        {"early hints, then the answer",
         "HTTP/1.1 103 Early Hints\r\nLink: </x.ogg>; rel=preload\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok",
         true, "ok", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        // Declared before the server because the server's thread writes to it through a pointer.
        // Destruction runs in reverse order, so the thread is joined before this object goes away.
        recorded_text request;
        raw_server server(reply_with(c.reply, &request));
        kest_http_downloader downloader;
        downloader.set_connection("127.0.0.1", server.port(), false);
        fs::path out = files / "raw.bin";
        // A successful row leaves its file behind. Without this removal, the row after "chunked 5
        // and 3" would find raw.bin and fail its check that no file exists.
        fs::remove(out);
        EXPECT_EQ(downloader.download("sounds.example", "/a b.ogg", out.c_str()), c.ok) << log.text();
        // The script stores the request before it sends or closes anything, so the text is
        // complete by the time download() returns, even for the row with no answer. The Host line
        // carries the name given to download(), not the address connected to.
        EXPECT_EQ(request.get(),
                  "GET /a%20b.ogg HTTP/1.1\r\nHost: sounds.example\r\nContent-Length: 0\r\n"
                  "Accept-Encoding: identity\r\nConnection: close\r\n\r\n");
        if (c.ok) EXPECT_EQ(read_whole_file(out), c.file);
        else EXPECT_EQ(fs::exists(out), c.file_kept);
        if (*c.logged) { EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text(); }
    }
}

// The maximum is inclusive, and the rows sit on both sides of it: chunks of 6 and 4 bytes make 10
// and are stored, chunks of 6 and 5 make 11 and are refused. An announced length of 11 has its own
// message, because it can be judged from the headers alone.
TEST_F(HttpDownloader, NoMoreBytesThanTheMaximumAreTaken) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    struct {
        const char* name;
        std::string reply;
        bool stored;
        const char* logged;
    } cases[] = {
        {"announced length above the maximum", ok + "Content-Length: 11\r\n\r\n0123456789a", false,
         "server announced 11 bytes, more than the 10 expected.  Aborting download."},
        {"chunks that pass the maximum", ok + "Transfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n5\r\n6789a\r\n0\r\n\r\n",
         false, "server sent more than the 10 bytes expected.  Aborting download."},
        {"body until close that passes the maximum", "HTTP/1.0 200 OK\r\n\r\n0123456789a", false,
         "server sent more than the 10 bytes expected.  Aborting download."},
        {"announced length at the maximum", ok + "Content-Length: 10\r\n\r\n0123456789", true, ""},
        {"chunks up to the maximum", ok + "Transfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n",
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One server answers both passes of the inner loop, since it accepts connections one after
        // another and runs the same script for each.
        raw_server server(reply_with(c.reply));
        for (bool to_file : {true, false}) {
            log_capture log;
            kest_http_downloader downloader;
            collected sink;
            downloader.set_connection("127.0.0.1", server.port(), false);
            downloader.set_max_bytes(10);
            // Registered for the callback pass alone, because a downloader with a data callback
            // rejects a call that names a file.
            if (!to_file) downloader.set_data_callback(collected::take, &sink);
            fs::path out = files / "limited.bin";
            bool stored = to_file ? downloader.download("h", "/", out.c_str()) : downloader.download("h", "/");
            EXPECT_EQ(stored, c.stored) << log.text();
            // Holds for refused replies as well: a callback may already have received the first
            // chunk of 6 bytes when the second one breaks the limit, but never more than 10 bytes
            // in total.
            EXPECT_LE(to_file ? (fs::exists(out) ? fs::file_size(out) : 0) : sink.body.size(), 10u);
            // A refused file download must leave nothing behind. There is no such check for the
            // callback, which cannot give back bytes it was handed earlier.
            if (to_file) EXPECT_EQ(fs::exists(out), c.stored);
            if (*c.logged) { EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text(); }
        }
    }
}

TEST_F(HttpDownloader, TheFileIsNotOpenedThroughASymbolicLink) {
    // The reply is well formed, so the link at the output path is the one thing that can make this
    // download fail.
    raw_server server(reply_with("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nevil"));
    fs::path victim = files / "victim.txt";
    write_file(victim, "precious");
    fs::path out = files / "link.bin";
    fs::create_symlink(victim, out);
    log_capture log;
    kest_http_downloader downloader;
    downloader.set_connection("127.0.0.1", server.port(), false);
    EXPECT_FALSE(downloader.download("h", "/", out.c_str()));
    // If the open followed the link, the victim would now hold "evil" or be empty.
    EXPECT_EQ(read_whole_file(victim), "precious");
    EXPECT_NE(log.text().find("unable to open output file '" + out.string() + "'.  Aborting download."), std::string::npos)
        << log.text();
}

// Sends the headers, then one byte every 50 ms until the client goes.
void trickle_until_closed(int fd) {
    // The request is read first so that the later poll for input reports the client closing, not
    // request bytes still waiting.
    raw_server::read_request(fd);
    raw_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test process.
        if (send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
        // One poll does two jobs: its 50 ms timeout sets the pace, and an early return reveals
        // that the client has gone. The script has to notice this itself, because the server's
        // destructor waits for the thread and its stop flag is read just between connections.
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 50) > 0) return;  // the client closed (or wrote, which it never does)
    }
}

// Reads the request, then sends nothing until the client goes.
void silent_until_closed(int fd) {
    raw_server::read_request(fd);
    pollfd entry{fd, POLLIN, 0};
    // The wait is bounded at 120 seconds, so the thread can still be joined if the client never
    // closes.
    poll(&entry, 1, 120000);
}

TEST_F(HttpDownloader, ServersThatStallHitTheTimeLimits) {
    // Each limit is far from the other and from the server's pace, so a busy
    // machine cannot turn one verdict into the other: the silent server waits
    // for the client, the trickle never pauses near the idle limit.
    raw_server silent(silent_until_closed);
    raw_server trickle(trickle_until_closed);
    // At one byte per 50 ms, about 20 of the announced 100000 bytes arrive before the overall
    // limit of 1000 ms. Each byte comes long before the idle limit of 60000 ms, so a check for
    // silence alone would let the trickle run on.
    struct { raw_server* server; int32_t idle_ms, overall_ms; const char* logged; } cases[] = {
        {&silent, 1000, 120000, "server stopped sending, giving up."},
        {&trickle, 60000, 1000, "download took too long, giving up."},
    };
    for (const auto& c : cases) {
        log_capture log;
        kest_http_downloader downloader;
        downloader.set_time_limits(c.idle_ms, c.overall_ms);
        downloader.set_connection("127.0.0.1", c.server->port(), false);
        fs::path out = files / "stall.bin";
        EXPECT_FALSE(downloader.download("h", "/", out.c_str()));
        // The trickle has delivered some of the body by then, and that partial file must be gone
        // too.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

TEST_F(HttpDownloader, ACancelledDownloadEndsAndLeavesNoFile) {
    raw_server trickle(trickle_until_closed);
    std::atomic<bool> cancel{false};
    // A local struct cannot use the test's local variables by itself, so the flag's address
    // travels in this object and reaches the static function through the user pointer.
    struct progress_cancel {
        std::atomic<bool>* cancel;
        static void seen(void* user, int64_t received, int64_t) {
            // The comparison is "at least 3" because one read can bring several bytes and skip the
            // exact value. Waiting for a few bytes makes sure that the cancel lands in the middle
            // of the body.
            if (received >= 3) static_cast<progress_cancel*>(user)->cancel->store(true);
        }
    } canceller{&cancel};
    log_capture log;
    kest_http_downloader downloader;
    downloader.set_time_limits(10 * 60 * 1000, 10 * 60 * 1000);  // only the cancel ends it
    downloader.set_connection("127.0.0.1", trickle.port(), false);
    // The downloader is given the flag's address and has to see a change made while download() is
    // running, so the flag is atomic and is declared before the downloader.
    downloader.set_cancel_flag(&cancel);
    downloader.set_progress_callback(progress_cancel::seen, &canceller);
    fs::path out = files / "cancelled.bin";
    EXPECT_FALSE(downloader.download("h", "/", out.c_str()));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(log.text().find("Error in kest_http_downloader::download(), download cancelled."), std::string::npos)
        << log.text();
}

}  // namespace
