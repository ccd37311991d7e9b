/*
 * Synthesises a fixed set of short effects and music loops as interleaved float samples and writes
 * them out as Ogg Vorbis files. Each sound function takes a silent buffer from blank and mixes
 * into it with add, directly per frame or through add_note, so overlapping notes sum. A static
 * table pairs names with these functions; the pack writer walks it, synthesises one sound at a
 * time and hands it to write_ogg_vorbis. Levels are not limited here, since the encoder clamps
 * samples to -1..1.
 */
#include "effects.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr int32_t rate = 44100;
constexpr double two_pi = 6.283185307179586;

// A small fixed-seed generator: white noise in -1..1.
class noise {
public:
    double next() {
        // A linear congruential step; the unsigned multiply and add wrap modulo 2^64, which is
        // part of the generator.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the top 24 bits, because the low bits of such a generator repeat quickly. 0..2^24-1
        // divided by 2^23 gives 0 to just under 2, so the result runs from -1 to just below 1.
        return static_cast<double>(state_ >> 40) / static_cast<double>(1ULL << 23) - 1.0;
    }

private:
    uint64_t state_ = 0x5eedULL;
};

// Widens to 64 bits before multiplying, as 32 bits would overflow beyond 48695 ms. The division
// truncates: 180 ms gives 7938 frames.
int64_t frames_for_ms(int32_t ms) { return static_cast<int64_t>(rate) * ms / 1000; }

ogg_vorbis_sound blank(int32_t channels, int32_t ms) {
    ogg_vorbis_sound s;
    s.channels = channels;
    s.rate = rate;
    s.samples.assign(static_cast<size_t>(frames_for_ms(ms) * channels), 0.0f);
    return s;
}

void add(ogg_vorbis_sound& s, int64_t frame, int32_t channel, double value) {
    // Adds to what is already there, which is how notes overlap. There is no bounds check: the
    // caller keeps frame below s.frames() and channel below s.channels.
    s.samples[static_cast<size_t>(frame * s.channels + channel)] += static_cast<float>(value);
}

// A struck note with a quick attack and an exponential tail, from start_ms for length_ms.
void add_note(ogg_vorbis_sound& s, double hz, int32_t start_ms, int32_t length_ms, double level, double left,
              double right) {
    int64_t first = frames_for_ms(start_ms), n = frames_for_ms(length_ms);
    // A note that would run past the end of the buffer is cut there, which keeps add within
    // bounds.
    for (int64_t i = 0; i < n && first + i < s.frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The 5 ms linear ramp starts the note from zero and avoids a click. The tail falls to
        // about 0.08 after 500 ms and 0.007 after a second, so shorter notes end less quietly.
        double envelope = std::min(1.0, t / 0.005) * std::exp(-t * 5.0);
        // The fundamental plus its octave at 0.3, so the peak can exceed level by up to that
        // share.
        double v = level * envelope * (std::sin(two_pi * hz * t) + 0.3 * std::sin(two_pi * 2 * hz * t));
        add(s, first + i, 0, v * left);
        if (s.channels > 1) add(s, first + i, 1, v * right);
    }
}

ogg_vorbis_sound hit() {
    ogg_vorbis_sound s = blank(1, 180);
    noise n;
    double low = 0;
    for (int64_t i = 0; i < s.frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        // A one-pole low-pass: low moves a quarter of the way towards each new noise value, which
        // dulls the hiss. Smaller factors sound darker.
        low += 0.25 * (n.next() - low);
        // The noise dies away faster (30) than the 90 Hz thump (20), so the crack comes first and
        // the body outlasts it.
        add(s, i, 0, 0.6 * std::exp(-t * 30) * low + 0.5 * std::exp(-t * 20) * std::sin(two_pi * 90 * t));
    }
    return s;
}

ogg_vorbis_sound miss() {
    ogg_vorbis_sound s = blank(1, 260);
    noise n;
    double low = 0;
    for (int64_t i = 0; i < s.frames(); ++i) {
        double x = static_cast<double>(i) / static_cast<double>(s.frames());
        double cutoff = 0.02 + 0.2 * x;  // a rising swish
        low += cutoff * (n.next() - low);
        // Half a sine over the whole length, so the swish starts at zero and fades back to nearly
        // zero at the end.
        add(s, i, 0, 1.2 * std::sin(3.14159265 * x) * low);
    }
    return s;
}

ogg_vorbis_sound victory() {
    ogg_vorbis_sound s = blank(2, 900);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    // Each later note starts 120 ms after the last and is shortened by as much, so all end
    // together at 900 ms. The pan moves from 1.0 left and 0.25 right to 0.25 left and 1.0 right.
    for (int k = 0; k < 4; ++k) add_note(s, notes[k], k * 120, 900 - k * 120, 0.22, 1.0 - k * 0.25, 0.25 + k * 0.25);
    return s;
}

ogg_vorbis_sound door() {
    ogg_vorbis_sound s = blank(1, 650);
    double phase = 0;
    for (int64_t i = 0; i < frames_for_ms(480); ++i) {
        double t = static_cast<double>(i) / rate;
        double hz = 140 + 40 * std::sin(two_pi * 3 * t);  // the hinge creaks up and down
        // Phase is accumulated in cycles because the pitch changes from frame to frame; computing
        // it as hz * t would make the pitch swing wrongly as t grows.
        phase += hz / rate;
        // The fractional part of the phase, stretched from 0..1 to -1..1, gives the sawtooth.
        double saw = 2 * (phase - std::floor(phase)) - 1;
        add(s, i, 0, 0.25 * std::min(1.0, t / 0.03) * saw);
    }
    for (int64_t i = frames_for_ms(480); i < s.frames(); ++i) {  // and the door thuds shut
        // Time restarts at zero for the thud, so its envelope begins at full strength while its
        // sine begins at zero.
        double t = static_cast<double>(i - frames_for_ms(480)) / rate;
        add(s, i, 0, 0.7 * std::exp(-t * 25) * std::sin(two_pi * 70 * t));
    }
    return s;
}

ogg_vorbis_sound levelup() {
    ogg_vorbis_sound s = blank(2, 1000);
    const double notes[] = {392.0, 523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 5; ++k) {
        double pan = k / 4.0;  // the notes walk from left to right
        add_note(s, notes[k], k * 90, 1000 - k * 90, 0.2, 1.0 - pan, pan);
    }
    return s;
}

ogg_vorbis_sound footstep() {
    ogg_vorbis_sound s = blank(1, 90);
    noise n;
    double low = 0;
    for (int64_t i = 0; i < s.frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        // A smaller factor than in hit, so the step sounds duller than a blow.
        low += 0.1 * (n.next() - low);
        add(s, i, 0, 1.5 * std::exp(-t * 60) * low);
    }
    return s;
}

// An eight-second stereo loop: four slow chords played twice, with a melody
// over the second pass so a listener hears where the loop begins again (and
// long enough to hear a two-second fade). The ends meet at near silence.
ogg_vorbis_sound music_loop(const double (&chords)[4][3], const double (&melody)[7], double level) {
    ogg_vorbis_sound s = blank(2, 8000);
    // Each chord has a one-second slot to itself: pass 1, k 2 starts at 6000 ms. The three voices
    // are spread from 1.0 left and 0.4 right to 0.4 left and 1.0 right.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 4; ++k)
            for (int v = 0; v < 3; ++v)
                add_note(s, chords[k][v], pass * 4000 + k * 1000, 1000, level, 1.0 - v * 0.3, 0.4 + v * 0.3);
    // Melody notes come every 500 ms from 4000; the seventh starts at 7000 and lasts a full
    // second, ending exactly with the buffer.
    for (int k = 0; k < 7; ++k) add_note(s, melody[k], 4000 + k * 500, k == 6 ? 1000 : 500, level, 0.6, 0.9);
    return s;
}

ogg_vorbis_sound town() {
    static const double chords[4][3] = {
        {261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
    static const double melody[7] = {659.25, 783.99, 659.25, 523.25, 587.33, 493.88, 523.25};
    return music_loop(chords, melody, 0.1);
}

ogg_vorbis_sound cellar() {
    static const double chords[4][3] = {
        {110.0, 130.81, 164.81}, {103.83, 130.81, 155.56}, {98.0, 116.54, 146.83}, {103.83, 123.47, 155.56}};
    static const double melody[7] = {329.63, 311.13, 293.66, 261.63, 246.94, 261.63, 220.0};
    return music_loop(chords, melody, 0.13);
}

}  // namespace

const std::vector<soundpack_entry>& development_soundpack() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Entries hold function pointers, so reading the table synthesises nothing.
    static const std::vector<soundpack_entry> entries = {
        {"combat/hit", "a blow landing, mono", hit},
        {"combat/miss", "a swing through the air, mono", miss},
        {"combat/victory", "a rising chord, stereo", victory},
        {"effects/door", "a creaking door falling shut, mono", door},
        {"effects/levelup", "an arpeggio walking from left to right, stereo", levelup},
        {"movement/footstep", "a step, mono", footstep},
        {"music/town", "an eight-second loop of chords and a tune, stereo", town},
        {"music/cellar", "an eight-second low loop with a falling tune, stereo", cellar},
    };
    return entries;
}

ogg_vorbis_sound make_tone(int32_t channels, int32_t rate_hz, int64_t frames, double frequency, double amplitude) {
    ogg_vorbis_sound s;
    s.channels = channels;
    s.rate = rate_hz;
    // The product is cast to an unsigned size, so neither frames nor channels may be negative.
    s.samples.resize(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            s.samples[static_cast<size_t>(i * channels + c)] =
                static_cast<float>(amplitude * std::sin(two_pi * frequency * (c + 1) * i / rate_hz));
    return s;
}

// The error pointer must not be null, as a directory failure writes through it directly.
bool write_development_soundpack(const std::string& directory, std::string* error) {
    namespace fs = std::filesystem;
    for (const soundpack_entry& entry : development_soundpack()) {
        // Entry names contain a slash, so combat/hit becomes soundpack/combat/hit.ogg and its
        // parent directory has to exist before the file is opened.
        fs::path file = fs::path(directory) / "soundpack" / (std::string(entry.name) + ".ogg");
        std::error_code ec;
        // The error_code overload reports failure instead of throwing, and a directory that
        // already exists is not an error.
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            *error = "cannot create '" + file.parent_path().string() + "': " + ec.message();
            return false;
        }
        // Files written before a failure stay on disk; only the failing one is left to the writer
        // to clean up.
        if (!write_ogg_vorbis(file.string(), entry.make(), 0.4f, error)) return false;
    }
    return true;
}
