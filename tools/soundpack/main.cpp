// ormhold-soundpack: writes the development world's soundpack, or one tone.
//
//   ormhold-soundpack pack DIR       every sound under DIR/soundpack/<name>.ogg
//   ormhold-soundpack list           the sound names of the pack
//   ormhold-soundpack tone [--channels N] [--rate HZ] [--frames N | --ms MS]
//                          [--hz F] [--amplitude A] [--quality Q] FILE
//                                    one sine tone (channel c at F × (c + 1))
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "effects.h"

namespace {

// Returns the exit status 2 so callers can print and leave in one statement; failures while
// writing exit with 1 instead.
int usage() {
    fprintf(stderr,
            "usage: ormhold-soundpack pack DIR\n"
            "       ormhold-soundpack list\n"
            "       ormhold-soundpack tone [--channels N] [--rate HZ] [--frames N | --ms MS] [--hz F]\n"
            "                              [--amplitude A] [--quality Q] FILE\n");
    return 2;
}

bool number(const char* text, double* out) {
    char* end = nullptr;
    *out = strtod(text, &end);
    // Accepts the text only if something was parsed and nothing follows it: "44100" passes, "44k"
    // and "" do not.
    return end != text && *end == 0;
}

int tone(int argc, char** argv) {
    // Everything is held as double so that one table and one parser serve all options; the
    // whole-number ones are cast at the end. A negative frames means the option was not given.
    double channels = 1, rate = 44100, frames = -1, ms = 500, hz = 440, amplitude = 0.5, quality = 0.4;
    const char* file = nullptr;
    for (int i = 2; i < argc; ++i) {
        struct option {
            const char* name;
            double* value;
        } options[] = {{"--channels", &channels}, {"--rate", &rate}, {"--frames", &frames}, {"--ms", &ms},
                       {"--hz", &hz}, {"--amplitude", &amplitude}, {"--quality", &quality}};
        bool matched = false;
        for (const option& o : options) {
            if (strcmp(argv[i], o.name) != 0) continue;
            // The next argument is taken as the value whatever it starts with, so a negative
            // number is not mistaken for an option. The extra step of i then skips it.
            if (i + 1 >= argc || !number(argv[i + 1], o.value)) return usage();
            ++i;
            matched = true;
        }
        if (matched) continue;
        // Reached only by arguments that match no option: unknown options and a second file name
        // are both refused.
        if (argv[i][0] == '-' || file) return usage();
        file = argv[i];
    }
    // Vorbis stores the channel count in one byte, hence 255.
    if (!file || channels < 1 || channels > 255 || rate < 1) return usage();
    // An explicit --frames wins over --ms. With the defaults, 44100 * 500 / 1000 gives 22050
    // frames.
    int64_t n = frames >= 0 ? static_cast<int64_t>(frames) : static_cast<int64_t>(rate * ms / 1000);
    std::string error;
    if (!write_ogg_vorbis(file, make_tone(static_cast<int32_t>(channels), static_cast<int32_t>(rate), n, hz, amplitude),
                          static_cast<float>(quality), &error)) {
        fprintf(stderr, "ormhold-soundpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    // list and pack insist on the exact argument count, so stray arguments fall through to the
    // usage text.
    if (command == "list" && argc == 2) {
        for (const soundpack_entry& e : development_soundpack()) printf("%-20s %s\n", e.name, e.description);
        return 0;
    }
    if (command == "pack" && argc == 3) {
        std::string error;
        if (!write_development_soundpack(argv[2], &error)) {
            fprintf(stderr, "ormhold-soundpack: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // tone checks its own arguments, starting at argv[2].
    if (command == "tone") return tone(argc, argv);
    return usage();
}
