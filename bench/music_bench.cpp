// Music: the CPU one decoder thread spends keeping its ring full, and the
// CPU of the whole process while two music channels and eight sound effects
// play (the goal is below 2 % of one core in total). Both run in real time:
// a "sound card" thread asks the mixer for 1024 frames every 23.2 ms, as
// PortAudio would, for a few seconds; the music is the development world's
// town loop (8 s, stereo) and cellar loop.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/sample_buffer.h"
#include "audio/soundpack.h"
#include "core/string_buffer.h"
#include "effects.h"

namespace {

constexpr unsigned long frames_per_buffer = 1024;
constexpr auto buffer_period = std::chrono::microseconds(1000000 * frames_per_buffer / 44100);
constexpr int seconds_played = 4;

// CPU seconds the threads of this process named name have used (from /proc).
double thread_cpu_seconds(const std::string& name) {
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm != name) continue;
        long long ns = 0;
        std::ifstream(dir + "/schedstat") >> ns;
        total += ns / 1e9;
    }
    closedir(tasks);
    return total;
}

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The development soundpack in a directory of its own, a mixer, and a
// soundpack playing on it.
struct music_fixture {
    std::filesystem::path root;
    kest_audio_mixer mixer;
    std::unique_ptr<kest_soundpack> pack;

    music_fixture() {
        char pattern[] = "/tmp/ormhold_music_bench_XXXXXX";
        root = mkdtemp(pattern);
        std::string error;
        write_development_soundpack(root.string(), &error);
        mixer.set_accepting(true);
        mixer.set_enabled(true);
        pack = std::make_unique<kest_soundpack>(mixer);
        pack->set_paths(root.c_str(), nullptr);
    }
    ~music_fixture() {
        pack.reset();
        mixer.release_all_objects();
        std::filesystem::remove_all(root);
    }
    bool play(const char* channel, const char* file) {
        kest_string_buffer error;
        return pack->control_music_playout({channel, 1, 0, 0, 1, ""}, error) &&
               pack->control_music_playout({channel, 11, 0, 0, 1, file}, error);
    }
    // Plays for the given time as the sound card would.
    void play_out(int seconds) {
        std::vector<int16_t> out(2 * frames_per_buffer);
        auto next = std::chrono::steady_clock::now();
        const int buffers = seconds * 44100 / static_cast<int>(frames_per_buffer);
        for (int i = 0; i < buffers; ++i) {
            mixer.mix(out.data(), frames_per_buffer);
            benchmark::DoNotOptimize(out.data());
            next += buffer_period;
            std::this_thread::sleep_until(next);
        }
    }
};

void BM_music_decoder_thread(benchmark::State& state) {
    for (auto _ : state) {
        music_fixture f;
        // Read before the start, so the first fill of the ring (the decoder's
        // busiest moment) is counted too.
        double before = thread_cpu_seconds("kest_file_playo");
        if (!f.play("bg", "soundpack/music/town.ogg")) state.SkipWithError("the music did not start");
        f.play_out(seconds_played);
        double used = thread_cpu_seconds("kest_file_playo") - before;
        // Share of one core, in percent.
        state.counters["decoder_cpu_percent"] = 100.0 * used / seconds_played;
    }
}
BENCHMARK(BM_music_decoder_thread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten seconds of a mono tone, as the effects benchmark uses.
kest_audio_sample_buffer* long_effect() {
    const int64_t frames = 441000;
    std::unique_ptr<int16_t[]> samples(new int16_t[frames]);
    for (int64_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return new kest_audio_sample_buffer(44100, 1, frames, std::move(samples));
}

void BM_two_music_channels_and_eight_effects(benchmark::State& state) {
    for (auto _ : state) {
        music_fixture f;
        kest_audio_sample_buffer* effect = long_effect();
        double before = process_cpu_seconds();  // the starts and first fills count too
        if (!f.play("ambient", "soundpack/music/town.ogg") || !f.play("combat", "soundpack/music/cellar.ogg"))
            state.SkipWithError("the music did not start");
        for (int i = 0; i < 8; ++i) new kest_audio_playout_from_buffer(effect, f.mixer);
        f.play_out(seconds_played);
        double used = process_cpu_seconds() - before;
        state.counters["process_cpu_percent"] = 100.0 * used / seconds_played;
        f.mixer.release_all_objects();
        effect->release_reference();
    }
}
BENCHMARK(BM_two_music_channels_and_eight_effects)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
