// Real audio output on a machine without a sound card: a PulseAudio server
// of the test's own, in a private runtime directory, with one null sink
// "cap" whose monitor parec records as raw 44100 Hz stereo s16le. Programs
// given environment() play into it through ALSA's pulse plugin (the default
// ALSA device in <dir>/.asoundrc, HOME being <dir>). And finding a sound in
// what was recorded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/sample_buffer.h"
#include "audio_test_support.h"
#include "support/text_helpers.h"

namespace audio_test {

// A program started with extra environment variables and its output in a file;
// ended with SIGTERM when the object goes.
class child_process {
public:
    child_process() = default;
    child_process(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string& output_file) {
        pid_ = fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    ~child_process() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

class pulse_null_sink {
public:
    explicit pulse_null_sink(const std::filesystem::path& dir) : dir_(dir) {
        namespace fs = std::filesystem;
        fs::create_directories(dir_ / "run");
        chmod((dir_ / "run").c_str(), 0700);
        std::ofstream(dir_ / ".asoundrc") << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
        std::string socket = (dir_ / "run" / "native").string();
        server_ = std::make_unique<child_process>(
            std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "-L", "module-null-sink sink_name=cap rate=44100", "-L",
                                     "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
            environment(), (dir_ / "pulseaudio.log").string());
        for (int i = 0; i < 1200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready_ = fs::exists(socket) && run_with_environment("pactl set-default-sink cap") == 0;
    }

    ~pulse_null_sink() {
        capture_.reset();
        server_.reset();
    }

    bool ready() const { return ready_; }
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"HOME", dir_.string()},
                {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
                {"PULSE_SERVER", "unix:" + (dir_ / "run" / "native").string()}};
    }
    std::string server_log() const { return read_whole_file(dir_ / "pulseaudio.log"); }

    // Starts recording everything the sink plays.
    void start_capture() {
        capture_ = std::make_unique<child_process>(
            std::vector<std::string>{"sh", "-c",
                                     "exec parec -d cap.monitor --format=s16le --rate=44100 --channels=2 > '" +
                                         capture_path() + "'"},
            environment(), (dir_ / "parec.log").string());
    }
    std::string capture_path() const { return (dir_ / "capture.raw").string(); }
    // What was captured so far, as interleaved stereo values.
    std::vector<int16_t> captured() const {
        std::string bytes = read_whole_file(capture_path());
        std::vector<int16_t> values(bytes.size() / 4 * 2);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                             (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        return values;
    }

private:
    int run_with_environment(const std::string& command) const {
        std::string line;
        for (const auto& [name, value] : environment()) line += name + "='" + value + "' ";
        return system((line + command + " >/dev/null 2>&1").c_str());
    }

    std::filesystem::path dir_;
    std::unique_ptr<child_process> server_;
    std::unique_ptr<child_process> capture_;
    bool ready_ = false;
};

// A stretch of the capture that holds consecutive frames of a sound exactly
// (give or take the sink's rounding): capture frames at .. at + frames hold
// the sound's frames offset .. offset + frames.
struct exact_stretch {
    int64_t at = -1;
    int64_t offset = 0;
    int64_t frames = 0;
};

// The longest such stretch from capture frame "from" on, wherever in the sound
// it starts. Under load the sound server may miss whole buffers of a client,
// and a real-time capture then holds a sound in pieces with silence between;
// what did come out is still exact.
inline exact_stretch longest_exact_stretch(const std::vector<int16_t>& capture,
                                           const kest_audio_sample_buffer& expected, int64_t from) {
    const int16_t* e = expected.samples();
    const int64_t frames = expected.frames();
    const int64_t captured = static_cast<int64_t>(capture.size() / 2);
    auto same = [&](int64_t c, int64_t k) {
        return std::abs(capture[2 * c] - kest_audio_compress_sum(e[2 * k])) <= 2 &&
               std::abs(capture[2 * c + 1] - kest_audio_compress_sum(e[2 * k + 1])) <= 2;
    };
    auto loud = [](int16_t v) { return v > 2000 || v < -2000; };
    exact_stretch best;
    int64_t c = std::max<int64_t>(from, 0);
    while (c < captured) {
        if (!loud(capture[2 * c])) {
            ++c;
            continue;
        }
        // Every place in the sound this loud frame could be, extended both ways.
        exact_stretch here;
        for (int64_t k = 0; k < frames; ++k) {
            if (!same(c, k)) continue;
            int64_t before = 0, after = 1;
            while (c - before > from && k - before > 0 && same(c - before - 1, k - before - 1)) ++before;
            while (c + after < captured && k + after < frames && same(c + after, k + after)) ++after;
            if (before + after > here.frames) here = {c - before, k - before, before + after};
        }
        if (here.frames > best.frames) best = here;
        // Past this stretch, or past 10 ms that match nothing.
        c = here.frames > 1 ? here.at + here.frames : c + 441;
    }
    return best;
}

// The wall bump's frames, as the bump object itself produces them.
inline kest_audio_sample_buffer* wall_bump_frames() {
    kest_audio_mixer unplayed;
    auto* bump = new kest_audio_wall_bump(unplayed);
    std::vector<int16_t> values;
    int16_t left, right;
    while (bump->get_sample(&left, &right)) values.insert(values.end(), {left, right});
    return make_buffer(2, values);
}

}  // namespace audio_test
