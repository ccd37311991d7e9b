// Decoding real Ogg Vorbis files written by the soundpack tool's encoder:
// whole into memory and as a stereo stream, and every way a file can fail.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "audio/ogg_decoder.h"
#include "audio_test_support.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

using namespace audio_test;

namespace {

// Largest difference between channel c of the decoded buffer and the tone it was made from.
int32_t tone_error(const kest_audio_sample_buffer* b, int32_t c, double hz) {
    // Zero is also the result for a buffer with no frames, so a caller has to check the frame
    // count as well as this error.
    int32_t worst = 0;
    for (int64_t i = 0; i < b->frames(); ++i) {
        // The reference is a half-scale sine, peak 16384, at hz times the channel number counted
        // from 1. With hz 300 the channels are expected at 300, 600 and 900 Hz, so swapped
        // channels give a large error.
        double want = 0.5 * 32768 * std::sin(6.283185307179586 * hz * (c + 1) * i / b->rate());
        // Samples are interleaved: in stereo, frame 10 of channel 1 is at index 10 × 2 + 1 = 21.
        worst = std::max(worst, static_cast<int32_t>(std::lround(std::fabs(b->samples()[i * b->channels() + c] - want))));
    }
    return worst;
}

// Cuts the file in place, so anything wanted from the whole file must be decoded first. A missing
// file throws, because no error_code is passed.
void truncate_file(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

}  // namespace

TEST(OggDecoder, DecodesWholeFilesAtTheirOwnShape) {
    scratch_dir dir;
    struct row {
        int32_t channels, rate;
        // Frames count one sample per channel, so the second row's 5000 stereo frames are 10000
        // values.
        int64_t frames;
    } rows[] = {{1, 44100, 4410}, {2, 44100, 5000}, {1, 22050, 2205}, {2, 22050, 3001}, {3, 44100, 1000}};
    for (const row& r : rows) {
        fs::path file = dir / ("tone_" + std::to_string(r.channels) + "_" + std::to_string(r.rate) + ".ogg");
        write_tone(file, r.channels, r.rate, r.frames, 300);
        kest_oggdec_buffer decoder;
        // The second argument limits the decoded size in bytes. The largest row needs 5000 × 2 × 2
        // = 20000, so the limit plays no part here.
        ASSERT_EQ(decoder.decode_from_file(file.c_str(), 10000000), kest_oggdec_buffer::ok) << file;
        const kest_audio_sample_buffer* b = decoder.buffer();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->channels(), r.channels);
        EXPECT_EQ(b->rate(), r.rate);
        EXPECT_EQ(b->frames(), r.frames) << "the stream's length is exact";
        EXPECT_EQ(b->sample_count(), r.frames * r.channels);
        // Lossy, but each channel is its own tone, in order (a tenth of the amplitude is far below a swap).
        for (int32_t c = 0; c < r.channels; ++c) EXPECT_LT(tone_error(b, c, 300), 1640) << file << " channel " << c;
    }
}

TEST(OggDecoder, RefusesWhatItCannotOpenOrRead) {
    scratch_dir dir;
    // Has to exist before the decoding calls, since the loop below looks for their warnings in it.
    log_capture log;
    fs::path good = dir / "good.ogg";
    write_tone(good, 2, 44100, 1000);
    {
        std::ofstream(dir / "text.ogg") << "this is not an Ogg stream, only text pretending to be one\n";
        // The temporary stream closes at the end of the statement, leaving a file of zero bytes on
        // disk before the decoder opens it.
        std::ofstream(dir / "empty.ogg");
    }

    kest_oggdec_buffer decoder;
    // The limit is inclusive: exactly 4000 bytes pass, and the same file is refused below at 3999.
    // This success also gives the decoder a buffer for the failures to leave alone.
    ASSERT_EQ(decoder.decode_from_file(good.c_str(), 4000), kest_oggdec_buffer::ok);  // 1000 × 2 × 2 bytes: fits
    const kest_audio_sample_buffer* kept = decoder.buffer();

    struct row {
        const char* what;
        fs::path file;
        int64_t max;
        int32_t result;
        const char* message;
    } rows[] = {
        {"missing", dir / "missing.ogg", 100000, 1,
         "Warning in kest_oggdec_buffer::decode_from_file() - unable to open file '"},
        {"not Ogg", dir / "text.ogg", 100000, 2,
         "Warning in kest_oggdec_buffer::decode_from_file() - not an Ogg bitstream?"},
        {"empty", dir / "empty.ogg", 100000, 2,
         "Warning in kest_oggdec_buffer::decode_from_file() - not an Ogg bitstream?"},
        {"one byte over the maximum", good, 3999, 3,
         "Warning in kest_oggdec_buffer::decode_from_file() - file is too large for constraint, estimated size 4000."},
        // Below 1024 bytes nothing is even opened: a missing file gives 3, not 1.
        {"maximum below 1024", dir / "missing.ogg", 1023, 3,
         "kest_oggdec.softfail kest_oggdec_buffer::decode_from_file() - max size smaller than 1024 bytes."},
    };
    for (const row& r : rows) {
        // All rows run on the one decoder that already holds good.ogg, so each failure follows a
        // success and the earlier failures.
        EXPECT_EQ(decoder.decode_from_file(r.file.c_str(), r.max), r.result) << r.what;
        EXPECT_NE(log.text().find(r.message), std::string::npos) << r.what << "\n" << log.text();
        EXPECT_EQ(decoder.buffer(), kept) << r.what << ": a failure keeps the last good buffer";
    }
}

TEST(OggDecoder, TruncatedFileGivesAPrefixOfTheSoundOrNothing) {
    scratch_dir dir;
    log_capture log;
    fs::path file = dir / "long.ogg";
    // Three seconds of mono are 132300 frames or 264600 bytes, well under the limit used here, so
    // only the cuts can make a decode fail or come out short.
    write_tone(file, 1, 44100, 3 * 44100, 500);
    kest_oggdec_buffer whole;
    ASSERT_EQ(whole.decode_from_file(file.c_str(), 1000000), kest_oggdec_buffer::ok);

    // Cut inside the last page: what the complete pages hold decodes as in the whole file.
    truncate_file(file, fs::file_size(file) - 300);
    // A second decoder keeps the whole sound's buffer alive beside the shortened one for the
    // comparison.
    kest_oggdec_buffer cut;
    ASSERT_EQ(cut.decode_from_file(file.c_str(), 1000000), kest_oggdec_buffer::ok);
    const kest_audio_sample_buffer* a = whole.buffer();
    const kest_audio_sample_buffer* b = cut.buffer();
    // More than one second must survive. This also gives the loop below something to compare: with
    // 44101 frames it checks 42053 of them.
    EXPECT_GT(b->frames(), 44100);
    EXPECT_LT(b->frames(), a->frames());
    // The last 2048 frames of the shortened sound are left out, so equality is required only up to
    // there. Equality is exact because both decodes read the same encoded bytes.
    for (int64_t i = 0; i + 2048 < b->frames(); ++i) ASSERT_EQ(b->samples()[i], a->samples()[i]) << i;

    // Cut inside the headers: not a stream at all, and the last good sound stays.
    truncate_file(file, 2000);
    // Uses the decoder that already holds the shortened sound, so the next line can see that its
    // buffer pointer did not change.
    EXPECT_EQ(cut.decode_from_file(file.c_str(), 1000000), kest_oggdec_buffer::bad_format);
    EXPECT_EQ(cut.buffer(), b);
}

TEST(OggDecoder, StreamReadsStereoAndDoublesMono) {
    scratch_dir dir;
    struct row {
        int32_t channels;
        int64_t frames;
    } rows[] = {{2, 5000}, {1, 3000}};
    for (const row& r : rows) {
        fs::path file = dir / ("stream_" + std::to_string(r.channels) + ".ogg");
        write_tone(file, r.channels, 44100, r.frames);
        kest_oggdec_buffer whole;
        // The whole-file decode is the reference for the stream's values, so the lossy encoding
        // does not matter and they can be compared exactly.
        ASSERT_EQ(whole.decode_from_file(file.c_str(), 1000000), kest_oggdec_buffer::ok);

        kest_oggdec_stream stream;
        kest_string_buffer error;
        ASSERT_TRUE(stream.open(file.c_str(), error)) << error.text();
        EXPECT_EQ(stream.channels(), r.channels);
        EXPECT_EQ(stream.rate(), 44100);
        // Counted in the file's own channels: 3000 for the mono row, although reading it as stereo
        // delivers 6000 values.
        EXPECT_EQ(stream.total_samples(), r.frames * r.channels);

        // Read in odd pieces: every read gives whole frames.
        std::vector<int16_t> all;
        // An odd size on purpose: 777 values cannot be filled with stereo pairs, so a read may
        // return at most 776.
        int16_t piece[777];
        int64_t got;
        while ((got = stream.read_stereo(piece, 777)) > 0) {
            EXPECT_EQ(got % 2, 0);
            all.insert(all.end(), piece, piece + got);
        }
        EXPECT_TRUE(stream.end_reached());
        // Nothing here calls close: reading to the end closes the stream by itself.
        EXPECT_FALSE(stream.is_open());
        // Unlike total_samples(), this counts the values handed out, so mono counts double.
        EXPECT_EQ(stream.samples_delivered(), static_cast<int64_t>(all.size()));
        // Must stop the test on a mismatch, because the loop below indexes all by frame.
        ASSERT_EQ(all.size(), static_cast<size_t>(2 * r.frames));
        const int16_t* s = whole.buffer()->samples();
        for (int64_t i = 0; i < r.frames; ++i) {
            // For mono, channels - 1 is 0, so left and right are the same sample. For stereo,
            // frame 10 takes s[20] and s[21].
            int16_t left = s[i * r.channels], right = s[i * r.channels + r.channels - 1];
            ASSERT_EQ(all[2 * i], left) << i;
            ASSERT_EQ(all[2 * i + 1], right) << i;
        }
        EXPECT_EQ(stream.read_stereo(piece, 777), 0) << "a closed stream gives nothing";
    }
}

// A chained file may change its channel count from link to link: the
// stream reads each link as its own file would read, in whole frames.
TEST(OggDecoder, StreamReadsEachLinkOfAChainedFileWithItsOwnChannelCount) {
    scratch_dir dir;
    // (libvorbisfile skips a first link whose audio fits one page, so the first is long.)
    const std::vector<chain_link> links = {{1, 200001}, {2, 2500}, {1, 1777}, {2, 1000}};
    write_chain(dir / "chain.ogg", links);
    std::vector<int16_t> expected;
    for (size_t i = 0; i < links.size(); ++i) {
        fs::path alone = dir / ("link_" + std::to_string(i) + ".ogg");
        // Each link is written alone by the same helper, so the expected result is these separate
        // decodes joined in order.
        write_chain(alone, {links[i]});
        std::vector<int16_t> values = decode_stereo(alone);
        // Two values per frame whatever the link's channel count: the mono link of 1777 frames
        // gives 3554.
        ASSERT_EQ(values.size(), static_cast<size_t>(2 * links[i].frames));
        expected.insert(expected.end(), values.begin(), values.end());
    }

    kest_oggdec_stream stream;
    kest_string_buffer error;
    ASSERT_TRUE(stream.open((dir / "chain.ogg").c_str(), error)) << error.text();
    // Before any read, the count is that of the first link, which is mono.
    EXPECT_EQ(stream.channels(), 1);
    std::vector<int16_t> all;
    int16_t piece[777];
    int64_t got;
    while ((got = stream.read_stereo(piece, 777)) > 0) {
        ASSERT_EQ(got % 2, 0) << "whole frames only";
        all.insert(all.end(), piece, piece + got);
    }
    EXPECT_TRUE(stream.end_reached());
    // The count follows the link being read and can still be asked for after the end, so a caller
    // cannot keep the value it got at opening.
    EXPECT_EQ(stream.channels(), 2) << "the last link's";
    ASSERT_EQ(all.size(), expected.size());
    EXPECT_EQ(all, expected);
}

TEST(OggDecoder, StreamRefusalsAndBadReads) {
    scratch_dir dir;
    log_capture log;
    std::ofstream(dir / "text.ogg") << "plain text";
    fs::path three = dir / "three.ogg";
    write_tone(three, 3, 44100, 1000);
    fs::path two = dir / "two.ogg";
    write_tone(two, 2, 44100, 1000);

    struct row {
        std::string path;  // empty: a null path
        const char* error;
    } opens[] = {{"", "unable to open file"},
                 {(dir / "missing.ogg").string(), "unable to open file"},
                 {(dir / "text.ogg").string(), "file does not appear to contain an ogg bitstream"}};
    for (const row& r : opens) {
        kest_oggdec_stream stream;
        // A new stream and error buffer for each row, so the text compared comes from this row's
        // open.
        kest_string_buffer error;
        EXPECT_FALSE(stream.open(r.path.empty() ? nullptr : r.path.c_str(), error)) << r.path;
        EXPECT_STREQ(error.text(), r.error) << r.path;
        int16_t out[4];
        // A stream whose open failed can still be read: it gives 0.
        EXPECT_EQ(stream.read_stereo(out, 4), 0);
    }

    int16_t out[64];
    kest_string_buffer error;
    kest_oggdec_stream stream;
    // Three channels are no obstacle to opening. The refusal comes with the first read, which
    // gives 0, logs the count and leaves the stream at its end.
    ASSERT_TRUE(stream.open(three.c_str(), error));
    EXPECT_EQ(stream.read_stereo(out, 64), 0);
    EXPECT_TRUE(stream.end_reached());
    EXPECT_NE(log.text().find("Error in kest_oggdec_to_stereo_buffer(), bad channel count 3."), std::string::npos);

    // The same object is opened again after that failure, and the end state must be cleared by it.
    ASSERT_TRUE(stream.open(two.c_str(), error));
    EXPECT_FALSE(stream.end_reached());
    // One value has no room for a left and right pair, so the read gives 0 and logs an error. A 0
    // therefore does not by itself mean the end of the sound.
    EXPECT_EQ(stream.read_stereo(out, 1), 0);
    EXPECT_NE(log.text().find("kest_oggdec.sanity Error in kest_oggdec_to_mono_buffer(), need buffer size of at "
                              "least 2 for stereo data."),
              std::string::npos);
}
