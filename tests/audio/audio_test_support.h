// Shared pieces of the audio tests: a scratch directory, Ogg files written
// by the soundpack tool's encoder, sample buffers of chosen values, and a
// mixer that runs as if a sound card called it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "audio/sample_buffer.h"
#include "core/string_buffer.h"
#include "effects.h"
#include "ogg_vorbis_writer.h"

namespace audio_test {

namespace fs = std::filesystem;

class scratch_dir {
public:
    scratch_dir() {
        std::string pattern = (fs::temp_directory_path() / "ormhold_audio_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~scratch_dir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A tone file (channel c at hz × (c + 1), amplitude 0.5); creates the directories.
inline void write_tone(const fs::path& file, int32_t channels, int32_t rate, int64_t frames, double hz = 440) {
    fs::create_directories(file.parent_path());
    std::string error;
    ASSERT_TRUE(write_ogg_vorbis(file.string(), make_tone(channels, rate, frames, hz, 0.5), 0.4f, &error)) << error;
}

// A chained file: one tone per link, each with its own channel count
// (channel c at 300 Hz × (c + 1), amplitude 0.5); creates the directories.
struct chain_link {
    int32_t channels;
    int64_t frames;
};
inline void write_chain(const fs::path& file, const std::vector<chain_link>& links) {
    fs::create_directories(file.parent_path());
    std::vector<ogg_vorbis_sound> sounds;
    for (const chain_link& link : links) sounds.push_back(make_tone(link.channels, 44100, link.frames, 300, 0.5));
    std::string error;
    ASSERT_TRUE(write_chained_ogg_vorbis(file.string(), sounds, 0.4f, &error)) << error;
}

// A buffer holding exactly these interleaved values; the caller owns the one reference.
inline kest_audio_sample_buffer* make_buffer(int32_t channels, const std::vector<int16_t>& values,
                                             int32_t rate = 44100) {
    std::unique_ptr<int16_t[]> samples(new int16_t[values.size() + 1]);
    std::copy(values.begin(), values.end(), samples.get());
    return new kest_audio_sample_buffer(rate, channels, static_cast<int64_t>(values.size()), std::move(samples));
}

inline std::vector<int16_t> buffer_values(const kest_audio_sample_buffer* b) {
    return std::vector<int16_t>(b->samples(), b->samples() + b->sample_count());
}

// The whole file as the music stream reads it: interleaved stereo values.
inline std::vector<int16_t> decode_stereo(const fs::path& file) {
    kest_oggdec_stream stream;
    kest_string_buffer error;
    std::vector<int16_t> values;
    if (!stream.open(file.c_str(), error)) return values;
    int16_t chunk[4096];
    while (int64_t got = stream.read_stereo(chunk, 4096)) values.insert(values.end(), chunk, chunk + got);
    return values;
}

// A mixer whose output runs: what start_portaudio sets before the device plays.
struct running_mixer {
    kest_audio_mixer mixer;
    running_mixer() {
        mixer.set_accepting(true);
        mixer.set_enabled(true);
    }
    // One callback of frames stereo frames.
    std::vector<int16_t> mix(unsigned long frames) {
        std::vector<int16_t> out(2 * frames, 12345);
        mixer.mix(out.data(), frames);
        return out;
    }
};

}  // namespace audio_test
