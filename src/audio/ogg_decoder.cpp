/*
 * Decodes Ogg Vorbis files to 16-bit samples in two ways. kest_oggdec_buffer reads a whole file
 * into one sample buffer, after checking its announced size against a limit. kest_oggdec_stream
 * keeps the file open and delivers interleaved stereo on request: read_stereo empties a small
 * staging area, which stage_next_piece refills with one decoded piece at a time, doubling mono.
 * Both get their bytes through read_pcm, and both follow the same ownership rule for the file
 * handle: it is closed with fclose until ov_open succeeds and with ov_clear afterwards.
 */
#include "audio/ogg_decoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "audio/sample_buffer.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

constexpr int32_t read_chunk_bytes = 4096;

void report(uint32_t flags, const char* format, ...) __attribute__((format(printf, 2, 3)));

void report(uint32_t flags, const char* format, ...) {
    kest_string_buffer line;
    va_list args;
    va_start(args, format);
    line.append_vprintf(format, args);
    va_end(args);
    library_code_notify(line.text(), flags, KEST_AREA_OGGDEC);
}

// Little-endian, signed 16-bit, interleaved: the samples' own layout here.
// section: the link of a chained file the bytes came from.
long read_pcm(OggVorbis_File* file, char* into, int bytes, int* section) {
    return ov_read(file, into, bytes, 0, 2, 1, section);
}

// Decodes what file holds into a buffer of expected_bytes; null on a decoding error.
kest_audio_sample_buffer* read_whole(OggVorbis_File* file, int32_t rate, int32_t channels, int64_t expected_bytes) {
    // The extra value keeps the allocation non-empty for a stream of no frames. The memory is not
    // zeroed, so only the part filled below may be handed on.
    std::unique_ptr<int16_t[]> samples(new (std::nothrow) int16_t[expected_bytes / 2 + 1]);
    if (!samples) {
        report(KEST_NOTIFY_PERR, "Warning in kest_oggdec_buffer::decode_from_file() - unable to allocate %lld bytes.",
               static_cast<long long>(expected_bytes));
        return nullptr;
    }
    char* into = reinterpret_cast<char*>(samples.get());
    int64_t total = 0;
    char chunk[read_chunk_bytes];
    for (;;) {
        int section = 0;
        long got = read_pcm(file, chunk, read_chunk_bytes, &section);
        if (got == 0) break;
        // One decoding error discards everything read so far, unlike a wrong length, which only
        // logs a warning.
        if (got < 0) {
            report(KEST_NOTIFY_PERR, "Warning in kest_oggdec_buffer::decode_from_file() - error in ogg bitstream.");
            return nullptr;
        }
        // Checked before the copy, as the buffer was sized from the announced length. With 10000
        // bytes expected and 8192 stored, a further 4096 would overrun, so only 1808 are copied.
        if (total + got > expected_bytes) {
            report(KEST_NOTIFY_PWARN,
                   "Warning in kest_oggdec_buffer::decode_from_file() - read data past end of buffer?  Got %lld, "
                   "expected %lld.",
                   static_cast<long long>(total + got), static_cast<long long>(expected_bytes));
            memcpy(into + total, chunk, static_cast<size_t>(expected_bytes - total));
            total = expected_bytes;
            break;  // the stream holds more than it announced: keep what fits
        }
        memcpy(into + total, chunk, static_cast<size_t>(got));
        total += got;
    }
    if (total != expected_bytes)
        report(KEST_NOTIFY_PWARN,
               "Warning in kest_oggdec_buffer::decode_from_file() - done reading, total size %lld, expected %lld.",
               static_cast<long long>(total), static_cast<long long>(expected_bytes));
    // The length is what was really decoded, so a stream shorter than announced gives a shorter
    // buffer without unset values at its end.
    return new kest_audio_sample_buffer(rate, channels, total / 2, std::move(samples));
}

}  // namespace

kest_oggdec_buffer::~kest_oggdec_buffer() {
    if (buffer_) buffer_->release_reference();
}

int32_t kest_oggdec_buffer::decode_from_file(const char* path, int64_t max_bytes) {
    if (max_bytes < 1024) {
        report(KEST_NOTIFY_SOFTFAIL, "kest_oggdec_buffer::decode_from_file() - max size smaller than 1024 bytes.");
        return too_large;
    }
    FILE* in = path ? fopen(path, "rb") : nullptr;
    if (!in) {
        report(KEST_NOTIFY_PERR, "Warning in kest_oggdec_buffer::decode_from_file() - unable to open file '%s'.",
               path ? path : "(null)");
        return cannot_open;
    }
    OggVorbis_File file;
    if (ov_open(in, &file, nullptr, 0) != 0) {  // on failure the file stays ours to close
        report(KEST_NOTIFY_PERR, "Warning in kest_oggdec_buffer::decode_from_file() - not an Ogg bitstream?");
        fclose(in);
        return bad_format;
    }
    // From here ov_clear closes the file.
    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1) {
        report(KEST_NOTIFY_PERR, "Warning in kest_oggdec_buffer::decode_from_file() - unable to fetch vfile info.");
        ov_clear(&file);
        return bad_format;
    }
    const int32_t channels = info->channels;
    const int32_t rate = static_cast<int32_t>(info->rate);
    // Negative when the length cannot be told, for example when the file cannot be seeked. The
    // division in the check below keeps frames * channels * 2 from overflowing.
    const int64_t frames = ov_pcm_total(&file, -1);
    // A length the stream cannot tell, or one whose size would not fit, is no length at all.
    if (frames < 0 || frames > INT64_MAX / (2 * channels)) {
        report(KEST_NOTIFY_PERR,
               "Warning in kest_oggdec_buffer::decode_from_file() - unable to tell the stream's length.");
        ov_clear(&file);
        return bad_format;
    }
    // Bytes, at two per value: 44100 stereo frames make 176400. The limit is tested on this
    // figure, before any memory is taken for the samples.
    const int64_t expected = frames * channels * 2;
    if (expected > max_bytes) {
        report(KEST_NOTIFY_PERR,
               "Warning in kest_oggdec_buffer::decode_from_file() - file is too large for constraint, estimated size "
               "%lld.",
               static_cast<long long>(expected));
        ov_clear(&file);
        return too_large;
    }
    kest_audio_sample_buffer* decoded = read_whole(&file, rate, channels, expected);
    ov_clear(&file);
    if (!decoded) return bad_format;
    // The earlier buffer is given up only once the new one is complete, so a failed decode leaves
    // the old samples in place.
    if (buffer_) buffer_->release_reference();
    buffer_ = decoded;
    return ok;
}

kest_oggdec_stream::~kest_oggdec_stream() { close(); }

// May be called repeatedly: open_ guards ov_clear, which must only see a file_ that was opened
// successfully.
void kest_oggdec_stream::close() {
    if (open_) ov_clear(&file_);
    open_ = false;
}

// Closes the stream's earlier file first, even if the new one then fails to open. The reason for a
// failure is appended to error. The channel count is not checked here; one that cannot be turned
// into stereo shows up at the first read.
bool kest_oggdec_stream::open(const char* path, kest_text_buffer& error) {
    close();
    end_reached_ = false;
    FILE* in = path ? fopen(path, "rb") : nullptr;
    if (!in) {
        error.append("unable to open file");
        return false;
    }
    if (ov_open(in, &file_, nullptr, 0) != 0) {
        fclose(in);
        error.append("file does not appear to contain an ogg bitstream");
        return false;
    }
    vorbis_info* info = ov_info(&file_, -1);
    if (!info) {
        ov_clear(&file_);
        error.append("unable to fetch vfile info from file");
        return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<int32_t>(info->rate);
    int64_t frames = ov_pcm_total(&file_, -1);
    // An unknown length counts as 0. Vorbis stores the channel count in 8 bits, so the bound of
    // INT64_MAX / 256 keeps the product from overflowing.
    total_samples_ = frames > 0 && frames <= INT64_MAX / 256 ? frames * channels_ : 0;
    samples_delivered_ = 0;
    // Drops values left over from an earlier file, which would otherwise be heard at the start of
    // this one.
    staged_begin_ = staged_end_ = 0;
    // Set last, so that close() after a failed open does not clear file_ a second time.
    open_ = true;
    return true;
}

// Decodes one piece into staged_ as stereo and sets the range to deliver. False means nothing was
// staged: the end of the file, a decoding error or a channel count other than 1 or 2. Call it only
// when the staged range is empty, as it discards what is there.
bool kest_oggdec_stream::stage_next_piece() {
    staged_begin_ = staged_end_ = 0;
    int16_t piece[read_chunk_bytes / 2];
    int section = 0;
    long got = read_pcm(&file_, reinterpret_cast<char*>(piece), read_chunk_bytes, &section);
    if (got == 0) return false;
    if (got < 0) {
        report(KEST_NOTIFY_PERR, channels_ == 1 ? "Warning in kest_oggdec_mono_to_stereo() - error in ogg bitstream."
                                                : "Warning in kest_oggdec_direct_write() - error in ogg bitstream.");
        return false;
    }
    // A chained file may change its channel count from one link to the next;
    // ov_read never mixes two links in one piece.
    vorbis_info* info = ov_info(&file_, section);
    // Missing information becomes 0 channels, which ends in the error branch below.
    channels_ = info ? info->channels : 0;
    const int64_t values = got / 2;
    if (channels_ == 2) {
        std::copy(piece, piece + values, staged_);
        staged_end_ = values;
    } else if (channels_ == 1) {
        // Each mono value goes to both sides: 5, 7 becomes 5, 5, 7, 7. A full piece of 2048 values
        // therefore needs room for 4096 in staged_.
        for (int64_t i = 0; i < values; ++i) staged_[2 * i] = staged_[2 * i + 1] = piece[i];
        staged_end_ = 2 * values;
    } else {
        report(KEST_NOTIFY_PERR, "Error in kest_oggdec_to_stereo_buffer(), bad channel count %d.", channels_);
        return false;
    }
    return true;
}

// Returns the number of values written, not frames, and may return fewer than asked for when the
// file ends or an error occurs. Only a return of 0 means that the stream is over.
int64_t kest_oggdec_stream::read_stereo(int16_t* destination, int64_t capacity) {
    if (!open_) return 0;
    int64_t written = 0;
    if (capacity < 2) {
        report(KEST_NOTIFY_SANITY,
               "Error in kest_oggdec_to_mono_buffer(), need buffer size of at least 2 for stereo data.");
    } else {
        // An odd capacity is rounded down, 4411 to 4410, so left and right never change places
        // between calls.
        const int64_t wanted = capacity - capacity % 2;  // whole frames
        while (written < wanted) {
            if (staged_begin_ == staged_end_ && !stage_next_piece()) break;
            // What does not fit stays staged for the next call, so a piece may be spread over
            // several reads.
            const int64_t take = std::min(wanted - written, staged_end_ - staged_begin_);
            std::copy(staged_ + staged_begin_, staged_ + staged_begin_ + take, destination + written);
            staged_begin_ += take;
            written += take;
        }
    }
    // A read cut short by the end still returns its values; the following one writes nothing and
    // closes the file. After an error partway through, the next call asks the decoder again. A
    // capacity below 2 also writes nothing and so ends the stream.
    if (written == 0) {
        close();
        end_reached_ = true;
    }
    samples_delivered_ += written;
    return written;
}
