// Encodes 32-bit float samples into an Ogg Vorbis file with libvorbisenc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ogg_vorbis_sound {
    int32_t channels = 1;
    int32_t rate = 44100;  // frames per second
    // Interleaved, frames × channels values in -1..1 (values beyond are clipped).
    std::vector<float> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Writes the sound to path (variable bit rate of the given quality, -0.1..1).
// The stream's length is exact: a decoder returns frames() frames. On failure
// the reason is in error and a partly written file is removed.
bool write_ogg_vorbis(const std::string& path, const ogg_vorbis_sound& sound, float quality, std::string* error);
// Writes the sounds one after another as the links of one chained Ogg file
// (each link a stream of its own, with its own channel count and rate).
bool write_chained_ogg_vorbis(const std::string& path, const std::vector<ogg_vorbis_sound>& links, float quality,
                              std::string* error);
