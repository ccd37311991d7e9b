// Sound effects: what mixing costs per second of output with 1, 8 and 32
// effects playing (the goal is below 1 % of one core with 8), and how long a
// sound request takes from the soundpack call to its first samples leaving
// the mixing callback. The mixer is driven as the sound card drives it, one
// 1024-frame buffer per call; the sound card's own buffering (one such
// buffer, about 23 ms, plus the device's latency) comes on top of the latter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/sample_buffer.h"
#include "audio/soundpack.h"
#include "effects.h"
#include "ogg_vorbis_writer.h"

namespace {

constexpr unsigned long frames_per_buffer = 1024;
constexpr double output_rate = 44100;

// Ten seconds of a mono tone, the longest effect a soundpack may hold.
kest_audio_sample_buffer* long_effect() {
    const int64_t frames = 441000;
    std::unique_ptr<int16_t[]> samples(new int16_t[frames]);
    for (int64_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return new kest_audio_sample_buffer(44100, 1, frames, std::move(samples));
}

void BM_mix_effects(benchmark::State& state) {
    const int effects = static_cast<int>(state.range(0));
    kest_audio_mixer mixer;
    mixer.set_accepting(true);
    mixer.set_enabled(true);
    kest_audio_sample_buffer* buffer = long_effect();
    std::vector<int16_t> out(2 * frames_per_buffer);
    const int64_t buffers_per_effect = buffer->frames() / frames_per_buffer;
    int64_t played = buffers_per_effect;
    for (auto _ : state) {
        if (played == buffers_per_effect) {  // the effects ran out: start them again
            state.PauseTiming();
            mixer.release_all_objects();
            for (int i = 0; i < effects; ++i) new kest_audio_playout_from_buffer(buffer, mixer);
            played = 0;
            state.ResumeTiming();
        }
        mixer.mix(out.data(), frames_per_buffer);
        benchmark::DoNotOptimize(out.data());
        ++played;
    }
    mixer.release_all_objects();
    buffer->release_reference();
    // CPU seconds per second of output; × 100 is the share of one core in percent.
    state.counters["cpu_s_per_output_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frames_per_buffer / output_rate,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_mix_effects)->Arg(1)->Arg(8)->Arg(32);

// A soundpack of one decoded effect, in a directory of its own.
struct request_fixture {
    std::filesystem::path root;
    kest_audio_mixer mixer;
    std::unique_ptr<kest_soundpack> pack;

    request_fixture() {
        char pattern[] = "/tmp/ormhold_mixer_bench_XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "soundpack");
        std::string error;
        write_ogg_vorbis((root / "soundpack/hit.ogg").string(), make_tone(1, 44100, 8000, 440, 0.5), 0.4f, &error);
        mixer.set_accepting(true);
        mixer.set_enabled(true);
        pack = std::make_unique<kest_soundpack>(mixer);
        pack->set_paths(root.c_str(), nullptr);
    }
    ~request_fixture() {
        mixer.release_all_objects();
        pack.reset();
        std::filesystem::remove_all(root);
    }
};

// From the request to the callback that plays its first samples, the effect
// already decoded (every request after the first of a sound).
void BM_request_to_first_samples(benchmark::State& state) {
    request_fixture f;
    std::vector<int16_t> out(2 * frames_per_buffer);
    f.pack->try_play_sound("hit");  // decoded once, as the first request does
    f.mixer.release_all_objects();
    for (auto _ : state) {
        bool started = f.pack->try_play_sound("hit");
        f.mixer.mix(out.data(), frames_per_buffer);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        if (!started) state.SkipWithError("the request did not start a playout");
        f.mixer.release_all_objects();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_request_to_first_samples);

// The first request of a sound also decodes its file (8000 frames here).
void BM_first_request_with_decoding(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<request_fixture>();
        std::vector<int16_t> out(2 * frames_per_buffer);
        state.ResumeTiming();
        f->pack->try_play_sound("hit");
        f->mixer.mix(out.data(), frames_per_buffer);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_first_request_with_decoding);

}  // namespace
BENCHMARK_MAIN();
