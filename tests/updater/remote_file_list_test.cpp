/*
 * Feeds compressed file lists to http_fetch_remote_manifest_data and checks the records that come
 * out, or that a faulty list yields -1. The reader is driven as a download would drive it:
 * begin(), then download_data_callback() for each piece until one is refused, then finish() with
 * the outcome so far, which returns the record count. Because a network read may end at any byte,
 * many tests repeat the same input with different cuts and expect the same result. The last test
 * goes through fetch() and a real nginx instead.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "http_test_servers.h"
#include "support/log_capture.h"
#include "updater/remote_file_list.h"

using namespace http_test;

namespace {

// Wraps the text in the zlib format, whose header and trailer differ from gzip's, so the reader's
// handling of both can be tested.
std::string zlib_compress(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    // The size goes in as the room available, which compressBound() makes large enough for the
    // worst case, and comes back as the bytes written. The resize below cuts off the unused rest,
    // which would otherwise count as data after the end of the stream.
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

// Feeds the compressed bytes in pieces of the given size; the record count or -1.
int32_t read_list(http_fetch_remote_manifest_data& reader, const std::string& compressed, size_t piece) {
    // EXPECT and not ASSERT, because gtest's fatal assertions can be used just in functions that
    // return void.
    EXPECT_TRUE(reader.begin());
    bool ok = true;
    for (size_t at = 0; at < compressed.size() && ok; at += piece) {
        // The last piece may be shorter: 10 bytes in pieces of 4 go in as 4, 4 and 2. The piece
        // size must not be zero, or the loop would not advance.
        size_t n = std::min(piece, compressed.size() - at);
        ok = reader.download_data_callback(compressed.data() + at, static_cast<int32_t>(n));
    }
    // The outcome is handed on even after a refusal, so that finish() can turn it into -1.
    return reader.finish(ok);
}

const std::string hash = "0123456789abcdef0123456789abcdef";
// Three records among the awkward parts of the format: a comment, an empty line, several blanks
// between fields, blanks inside a name, and a last line without a newline. It is built from hash,
// so it has to stay below it in this file.
const std::string list_text = "# soundpack list\n\n" + hash + " 10 sfx/a.ogg\n" + hash + "   2000   music/with blank.ogg\n" +
                              hash + " 3 last line without end";

TEST(RemoteFileList, GzipAndZlibListsReadTheSameAtAnySplit) {
    for (const std::string& compressed : {gzip(list_text), zlib_compress(list_text)}) {
        for (size_t piece : {compressed.size(), size_t{1}, size_t{2}, size_t{7}, size_t{64}}) {
            SCOPED_TRACE(piece);
            http_fetch_remote_manifest_data reader;
            // Fatal on a wrong count, since the lines below index the records up to 2.
            ASSERT_EQ(read_list(reader, compressed, piece), 3);
            const auto& records = reader.records();
            EXPECT_EQ(records[0].name, "sfx/a.ogg");
            EXPECT_EQ(records[0].size, 10);
            EXPECT_EQ(records[1].name, "music/with blank.ogg");
            EXPECT_EQ(records[1].size, 2000);
            EXPECT_EQ(records[2].name, "last line without end");
            EXPECT_EQ(records[2].hash, hash);
        }
    }
}

// Every way of cutting the bytes in two, and one byte at a time: the same count.
void expect_count_at_every_split(const std::string& compressed, int32_t expected) {
    // Runs from 1 to size - 1, so neither half is empty.
    for (size_t split = 1; split < compressed.size(); ++split) {
        http_fetch_remote_manifest_data reader;
        EXPECT_TRUE(reader.begin());
        // The second half is not fed once the first has been refused, the same rule that
        // read_list() follows.
        bool ok = reader.download_data_callback(compressed.data(), static_cast<int32_t>(split)) &&
                  reader.download_data_callback(compressed.data() + split, static_cast<int32_t>(compressed.size() - split));
        // A failure leaves this helper at the first bad split, so one fault does not report itself
        // for hundreds of positions.
        ASSERT_EQ(reader.finish(ok), expected) << "split at " << split << " of " << compressed.size();
    }
    http_fetch_remote_manifest_data reader;
    EXPECT_EQ(read_list(reader, compressed, 1), expected) << "byte by byte";
}

TEST(RemoteFileList, AGzipListOfSeveralMembersIsReadWholeWhereverReadsSplitIt) {
    // As gzip reads it: the members' texts one after the other, a line may
    // even run across the boundary.
    std::string first = hash + " 1 a.ogg\n" + hash + " 2 b";
    // Continues the name begun at the end of the first member: " 2 b" and ".ogg" must join to
    // "b.ogg". A reader that ended the line at the member boundary would get a wrong name and then
    // a bad line.
    std::string second = ".ogg\n" + hash + " 3 c.ogg\n";
    std::string compressed = gzip(first) + gzip(second);
    // One of these splits falls exactly between the members, where the first call ends with a
    // complete stream and the reader must still accept more.
    expect_count_at_every_split(compressed, 3);
    http_fetch_remote_manifest_data reader;
    // Here both members arrive in a single call. The helper above compares counts, so this run
    // also supplies the records whose names are checked.
    ASSERT_EQ(read_list(reader, compressed, compressed.size()), 3);
    EXPECT_EQ(reader.records()[1].name, "b.ogg");
    EXPECT_EQ(reader.records()[2].name, "c.ogg");
}

TEST(RemoteFileList, AnythingElseAfterTheEndIsRefusedWhereverReadsSplitIt) {
    log_capture quiet;
    std::string good = gzip(hash + " 1 a.ogg\n");
    // A gzip member needs at least a 10-byte header and an 8-byte trailer, so 15 bytes are never a
    // whole one, and the lack of an end shows at finish(). In the last row the added member is
    // valid in itself: joining members is accepted for gzip but not after a zlib stream.
    struct { const char* name; std::string compressed; } cases[] = {
        {"bytes that are no gzip member", good + "trailing junk"},
        {"a second member cut short", good + gzip(hash + " 2 b.ogg\n").substr(0, 15)},
        {"anything after a zlib stream", zlib_compress(hash + " 1 a.ogg\n") + gzip(hash + " 2 b.ogg\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_count_at_every_split(c.compressed, -1);
    }
}

TEST(RemoteFileList, BadListsAreRefusedWhole) {
    std::string many_comments;
    for (int i = 0; i < 1000; ++i) many_comments += "#\n";
    std::string bomb;  // more than the cap once inflated
    // The loop adds 2000 bytes at a time and stops once past the cap, so the text ends at most
    // 2000 bytes above it and fits the reserved space. It consists of short comments, so neither
    // the line limit nor the record limit is what refuses it.
    bomb.reserve(static_cast<size_t>(http_fetch_remote_manifest_data::max_list_bytes) + 2000);
    while (static_cast<int64_t>(bomb.size()) <= http_fetch_remote_manifest_data::max_list_bytes) bomb += many_comments;
    std::string too_many;
    // The <= gives one record more than allowed. At 15 bytes a line, the list has to reach the
    // record limit before max_list_bytes, or the other message would appear; keep this in mind
    // when changing either constant.
    for (int i = 0; i <= http_fetch_remote_manifest_data::max_records; ++i) too_many += "0123456789 1 f\n";
    std::string good = gzip(hash + " 1 a\n" + hash + " 2 b\n");
    std::string corrupt = good;
    // A plain gzip header takes 10 bytes, so behind such a header these two bytes belong to the
    // compressed data and the input still looks like gzip.
    corrupt[12] ^= 0x55;
    corrupt[13] ^= 0x55;

    // Cutting 6 bytes from the good list removes most of the 8-byte trailer, so the text can be
    // inflated in full and is still refused for lacking an end. The overlong line appears with and
    // without a newline, because the last line is completed by the end of the data and not by a
    // line break.
    struct { const char* name; std::string compressed; const char* logged; } cases[] = {
        {"bad line", gzip(hash + " 1 a\nnot hex 1 b\n"), "Syntax error in downloaded data - bad or missing hash field for line:"},
        {"line longer than the buffer", gzip(hash + " 1 " + std::string(6000, 'n') + "\n"), "line too long"},
        {"long last line", gzip(hash + " 1 " + std::string(6000, 'n')), "line too long"},
        {"stream cut short", good.substr(0, good.size() - 6), "file list ended early."},
        {"not compressed", hash + " 1 a\n", "ZLip inflate failed?"},
        {"corrupt", corrupt, "ZLip inflate failed?"},
        {"too large once inflated", gzip(bomb), "file list too large."},
        {"too many records", gzip(too_many), "too many records in file list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        http_fetch_remote_manifest_data reader;
        EXPECT_EQ(read_list(reader, c.compressed, 4096), -1);
        // In the first row a correct line comes before the bad one, and its record must not
        // survive either.
        EXPECT_TRUE(reader.records().empty());
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text().substr(0, 2000);
    }
}

TEST(RemoteFileList, FetchedFromNginx) {
    scratch_dir site;
    write_file(site / "soundpack/file_manifest_audio.txt.gz", gzip(list_text));
    nginx_server server(site.path());
    ASSERT_TRUE(server.up());
    http_fetch_remote_manifest_data reader;
    EXPECT_EQ(reader.fetch("127.0.0.1", server.port(), "/soundpack/file_manifest_audio.txt.gz"), 3);
    EXPECT_EQ(reader.records()[2].name, "last line without end");
    // The same reader still holds three records from the first fetch. A failed fetch has to drop
    // them, so that a caller cannot take the old list for a new one.
    EXPECT_EQ(reader.fetch("127.0.0.1", server.port(), "/soundpack/missing.gz"), -1);
    EXPECT_TRUE(reader.records().empty());
}

}  // namespace
