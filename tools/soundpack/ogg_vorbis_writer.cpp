/*
 * Turns interleaved float samples into Ogg Vorbis, one logical stream per sound, written back to
 * back in one file. The public functions check the shapes, open the file and remove it again on
 * failure; encode handles one sound. Within encode the order is fixed: set up the encoder, write
 * the three header packets, feed samples in chunks while draining finished pages, then signal the
 * end and drain once more.
 */
#include "ogg_vorbis_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace {

// Frames handed to the encoder at a time, which bounds its analysis buffer whatever the length of
// the sound.
constexpr int64_t chunk_frames = 1024;

bool write_page(FILE* out, const ogg_page& page) {
    // A page comes as two separate buffers, header then body; a short write of either counts as
    // failure.
    return fwrite(page.header, 1, page.header_len, out) == static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, page.body_len, out) == static_cast<size_t>(page.body_len);
}

// Holds libvorbis's encoder state for one file and frees it on every path.
struct encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // These record how far setup got. An encode that fails at vorbis_encode_init_vbr leaves both
    // false, and the destructor then clears only what the constructor initialised.
    bool dsp_ready = false;
    bool stream_ready = false;

    encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Tears down in reverse order of setup: the block belongs to the dsp state, which refers to
    // info, so info goes last.
    ~encoder() {
        if (stream_ready) ogg_stream_clear(&stream);
        if (dsp_ready) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // Moves every finished block into pages and writes them.
    bool drain(FILE* out) {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            // Packets pass through libvorbis's bitrate stage, which has to be emptied after each
            // block before the next is added.
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Hands out a page only once enough data has gathered, so packets may stay in the
                // stream until a later call or the final flush.
                while (ogg_stream_pageout(&stream, &page))
                    if (!write_page(out, page)) return false;
            }
        }
        return true;
    }
};

bool encode(FILE* out, const ogg_vorbis_sound& sound, float quality, int serial_number, std::string* error) {
    encoder e;
    if (vorbis_encode_init_vbr(&e.info, sound.channels, sound.rate, quality) != 0) {
        *error = "the encoder does not take " + std::to_string(sound.channels) + " channels at " +
                 std::to_string(sound.rate) + " Hz";
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "ormhold-soundpack");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.dsp_ready = true;
    ogg_stream_init(&e.stream, serial_number);
    e.stream_ready = true;

    ogg_packet header, header_comment, header_code;
    // The three header packets identify the stream, carry the comments and hold the codebooks. A
    // decoder needs them in this order before any audio.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &header_comment);
    ogg_stream_packetin(&e.stream, &header_code);
    ogg_page page;
    // Flush rather than pageout: it forces the headers out at once, so that audio data begins on a
    // fresh page as the Vorbis mapping requires.
    while (ogg_stream_flush(&e.stream, &page))
        if (!write_page(out, page)) {
            *error = "write failed";
            return false;
        }

    const int64_t frames = sound.frames();
    for (int64_t done = 0; done < frames; done += chunk_frames) {
        // The last chunk may be short: 7938 frames make seven chunks of 1024 and one of 770. A
        // sound with no frames skips the loop and still gets its headers and end of stream.
        int64_t n = frames - done < chunk_frames ? frames - done : chunk_frames;
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (int64_t i = 0; i < n; ++i) {
            for (int32_t c = 0; c < sound.channels; ++c) {
                float v = sound.samples[static_cast<size_t>((done + i) * sound.channels + c)];
                // Splits the interleaved samples into one array per channel and clamps them, since
                // mixed notes may go beyond full scale.
                buffer[c][i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            }
        }
        // Commits the frames just copied; until then drain would not see them.
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        if (!e.drain(out)) {
            *error = "write failed";
            return false;
        }
    }
    vorbis_analysis_wrote(&e.dsp, 0);  // end of stream: the last page carries the exact length
    if (!e.drain(out)) {
        *error = "write failed";
        return false;
    }
    while (ogg_stream_flush(&e.stream, &page))
        if (!write_page(out, page)) {
            *error = "write failed";
            return false;
        }
    return true;
}

}  // namespace

bool write_ogg_vorbis(const std::string& path, const ogg_vorbis_sound& sound, float quality, std::string* error) {
    // Copies the sound into a one-link chain, so both entry points share the same checks and
    // clean-up.
    return write_chained_ogg_vorbis(path, {sound}, quality, error);
}

bool write_chained_ogg_vorbis(const std::string& path, const std::vector<ogg_vorbis_sound>& links, float quality,
                              std::string* error) {
    std::string ignored;
    // Callers may pass null; pointing at a local string lets the code below and encode write the
    // reason without testing.
    if (!error) error = &ignored;
    // Every link is checked before the file is opened, so a badly shaped sound does not truncate a
    // file already at path. Samples must divide evenly into frames.
    for (const ogg_vorbis_sound& sound : links) {
        if (sound.channels < 1 || sound.rate < 1 || sound.samples.size() % static_cast<size_t>(sound.channels) != 0) {
            *error = "bad sound shape";
            return false;
        }
    }
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        *error = "cannot create '" + path + "'";
        return false;
    }
    // Any serial number will do for a one-stream file; the links of a chain each need their own.
    const int first_serial_number = 0x6f726d68;
    bool ok = true;
    // Stops at the first link that fails, keeping its reason in error. Serial numbers count up
    // from the first, one per link.
    for (size_t i = 0; ok && i < links.size(); ++i)
        ok = encode(out, links[i], quality, first_serial_number + static_cast<int>(i), error);
    // Closing flushes buffered data, so a full disk may show only here. fclose comes first in the
    // condition so that it runs even after a failure, and an earlier reason is not overwritten.
    if (fclose(out) != 0 && ok) {
        *error = "write failed";
        ok = false;
    }
    if (!ok) remove(path.c_str());
    return ok;
}
