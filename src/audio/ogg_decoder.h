// Ogg Vorbis decoding through libvorbisfile: whole files into memory for
// sound effects (kest_oggdec_buffer), and stereo streaming for music
// (kest_oggdec_stream). Reports go to the debug area kest_oggdec (107).
#pragma once

#include <cstdint>

#include <vorbis/vorbisfile.h>

class kest_audio_sample_buffer;
class kest_text_buffer;

class kest_oggdec_buffer {
public:
    enum result : int32_t { ok = 0, cannot_open = 1, bad_format = 2, too_large = 3 };

    kest_oggdec_buffer() = default;
    ~kest_oggdec_buffer();  // releases the buffer's reference
    kest_oggdec_buffer(const kest_oggdec_buffer&) = delete;
    kest_oggdec_buffer& operator=(const kest_oggdec_buffer&) = delete;

    // Decodes the whole file to interleaved signed 16-bit samples at the
    // file's own rate and channel count. max_bytes bounds the decoded size
    // (PCM length × channels × 2); below 1024 nothing is opened. A length the
    // stream cannot tell (negative) is a bad format. The previous buffer is
    // kept unless decoding succeeds.
    int32_t decode_from_file(const char* path, int64_t max_bytes);

    // The last decoded buffer (this object holds one reference), or null.
    kest_audio_sample_buffer* buffer() const { return buffer_; }

private:
    kest_audio_sample_buffer* buffer_ = nullptr;
};

// Reads a file incrementally as interleaved stereo; mono is doubled. Each
// link of a chained file is read with its own channel count, so a file may
// go from mono to stereo and back; a link of more than two channels ends it.
class kest_oggdec_stream {
public:
    kest_oggdec_stream() = default;
    ~kest_oggdec_stream();
    kest_oggdec_stream(const kest_oggdec_stream&) = delete;
    kest_oggdec_stream& operator=(const kest_oggdec_stream&) = delete;

    // True when ready at the first sample; otherwise error holds "unable to
    // open file", "file does not appear to contain an ogg bitstream" or
    // "unable to fetch vfile info from file". An open stream is closed first.
    bool open(const char* path, kest_text_buffer& error);
    // Up to capacity 16-bit values (whole stereo frames, so always an even
    // number) into destination; the number written. 0 at the end, on a
    // failure or at a link of more than two channels (reported), which
    // closes the stream and sets end_reached.
    int64_t read_stereo(int16_t* destination, int64_t capacity);

    bool is_open() const { return open_; }
    bool end_reached() const { return end_reached_; }
    int64_t total_samples() const { return total_samples_; }        // PCM frames × channels of the first link
    int64_t samples_delivered() const { return samples_delivered_; }  // values written so far
    int32_t rate() const { return rate_; }
    int32_t channels() const { return channels_; }  // of the link read last (at first, the first link's)

private:
    // The decoded values of one piece of the file, at most this many stereo
    // values (a piece of 4096 bytes of mono, doubled).
    static constexpr int64_t staged_capacity = 4096;

    void close();
    // Decodes the next piece of the file into staged_ as stereo; false at
    // the end, on a failure and at a link that is neither mono nor stereo.
    bool stage_next_piece();

    OggVorbis_File file_{};
    int16_t staged_[staged_capacity];
    int64_t staged_begin_ = 0;  // the next value to hand out
    int64_t staged_end_ = 0;
    int64_t total_samples_ = 0;
    int64_t samples_delivered_ = 0;
    int32_t rate_ = 0;
    int32_t channels_ = 2;
    bool open_ = false;
    bool end_reached_ = false;
};
