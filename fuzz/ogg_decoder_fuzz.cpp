// Arbitrary bytes as a sound file: decoded whole into memory as a sound
// effect would be, and read as a music stream. The bytes go through a file
// because that is how the decoder meets them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/ogg_decoder.h"
#include "audio/sample_buffer.h"
#include "audio/sound_effect.h"
#include "core/string_buffer.h"
#include "fuzz_support.h"

namespace {

const char* scratch_file() {
    static char path[] = "/tmp/ormhold_ogg_fuzz_XXXXXX";
    static bool made = [] {
        int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        return fd >= 0;
    }();
    FUZZ_CHECK(made);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (fuzz::quiet_verbose_log(), true);
    (void)quiet;
    const char* path = scratch_file();
    FILE* f = fopen(path, "wb");
    FUZZ_CHECK(f != nullptr);
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    kest_oggdec_buffer whole;
    int32_t result = whole.decode_from_file(path, kest_sound_effect::max_decoded_bytes);
    FUZZ_CHECK(result == kest_oggdec_buffer::ok || result == kest_oggdec_buffer::bad_format ||
               result == kest_oggdec_buffer::too_large);
    if (result == kest_oggdec_buffer::ok) {
        const kest_audio_sample_buffer* b = whole.buffer();
        FUZZ_CHECK(b != nullptr && b->channels() >= 1);
        FUZZ_CHECK(b->sample_count() * 2 <= kest_sound_effect::max_decoded_bytes);
        // Reading every value is what a playout does.
        int64_t sum = 0;
        for (int64_t i = 0; i < b->sample_count(); ++i) sum += b->samples()[i];
        volatile int64_t kept = sum;
        (void)kept;
    } else {
        FUZZ_CHECK(whole.buffer() == nullptr);
    }

    kest_oggdec_stream stream;
    kest_string_buffer error;
    if (stream.open(path, error)) {
        int16_t out[4096];
        int64_t total = 0;
        for (int64_t got; (got = stream.read_stereo(out, 4096)) > 0 && total < 4 * 1764000;) {
            FUZZ_CHECK(got <= 4096 && got % 2 == 0);
            total += got;
        }
        FUZZ_CHECK(stream.samples_delivered() == total);
    }
    return 0;
}
