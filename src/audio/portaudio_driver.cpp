#include "audio/portaudio_driver.h"

#include <future>

#include <portaudio.h>

#include <algorithm>

#include "audio/mixer.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

constexpr double output_rate = 44100.0;
constexpr unsigned long frames_per_buffer = 1024;
// The least output latency asked for, in seconds: how far the sound card's
// buffer runs ahead of the mixer. The device's own low latency (9 ms through
// ALSA's pulse plugin, which gives two buffers of 1024 frames, 46 ms) drops
// out whenever the callback thread waits longer than that for a core: on a
// busy two-core machine it did every few seconds. With this much buffered,
// the callback may be held up for about this long without a gap; a sound
// effect is heard that much later (bench/audio_underruns.sh and
// bench/README.md have the figures).
constexpr double min_output_latency_s = 0.1;

PaStream* the_stream = nullptr;
bool portaudio_initialised = false;
// PortAudio's initialisation started ahead by prepare_portaudio, not yet taken.
std::future<PaError> prepared;

void info(const char* text) { library_code_notify(text, KEST_NOTIFY_INFO, KEST_AREA_CLIENT_AUDIO_PLAYOUT); }

// A PortAudio failure in the named function: with an error code its text,
// without one a warning. PortAudio is shut down after either.
void report(const char* function, const char* reason, PaError code) {
    kest_string_buffer line;
    if (code != paNoError) {
        line.append_printf("Error in %s(), '%s' - err code %d '%s'.", function, reason, static_cast<int>(code),
                           Pa_GetErrorText(code));
        library_code_notify(line.text(), KEST_NOTIFY_SANITY, KEST_AREA_CLIENT_AUDIO_PLAYOUT);
    } else {
        line.append_printf("Warning in %s() - %s.", function, reason);
        library_code_notify(line.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_CLIENT_AUDIO_PLAYOUT);
    }
    if (portaudio_initialised) Pa_Terminate();
    portaudio_initialised = false;
}

void report_start(const char* reason, PaError code) { report("kest_portaudio_driver_start", reason, code); }

int mixing_callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void*) {
    auto result = kest_audio_driver().mix(static_cast<int16_t*>(output), frames);
    return result == kest_audio_mixer::mix_result::complete ? paComplete : paContinue;
}

// Waits for a prepared initialisation, or initialises now.
PaError initialise() {
    if (prepared.valid()) return prepared.get();
    return Pa_Initialize();
}

// Every step of starting after the flags are set; false when output does not run.
bool open_and_start() {
    PaError code = initialise();
    if (code != paNoError) {
        report_start("unable to initialize", code);
        return false;
    }
    portaudio_initialised = true;

    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        report_start("no device available", paNoError);
        return false;
    }
    kest_string_buffer line;
    line.append_printf("kest_portaudio_driver_start() - got audio device index %d.", static_cast<int>(device));
    info(line.text());

    const PaDeviceInfo* device_info = Pa_GetDeviceInfo(device);
    if (!device_info) {
        report_start("bad device index", paNoError);
        return false;
    }
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = 2;
    output.sampleFormat = paInt16;
    output.suggestedLatency = std::max(device_info->defaultLowOutputLatency, min_output_latency_s);
    output.hostApiSpecificStreamInfo = nullptr;
    line.clear();
    line.append_printf("Requested output latency = %.4f seconds, %d frames per buffer.", output.suggestedLatency,
                       static_cast<int>(frames_per_buffer));
    info(line.text());

    code = Pa_OpenStream(&the_stream, nullptr, &output, output_rate, frames_per_buffer, paClipOff | paDitherOff,
                         mixing_callback, nullptr);
    if (code != paNoError) {
        the_stream = nullptr;
        report_start("unable to open stream", code);
        return false;
    }

    if (const PaStreamInfo* stream_info = Pa_GetStreamInfo(the_stream)) {
        line.clear();
        line.append_printf("Output latency = %.4f seconds.", stream_info->outputLatency);
        info(line.text());
    }

    kest_audio_mixer& mixer = kest_audio_driver();
    mixer.set_start_handshake(true);
    code = Pa_StartStream(the_stream);
    if (code != paNoError) {
        mixer.set_start_handshake(false);
        Pa_CloseStream(the_stream);
        the_stream = nullptr;
        report_start("unable to start stream", code);
        return false;
    }
    // The first callback answers the handshake; the clean-up reports it if none comes.
    return true;
}

}  // namespace

bool kest_audio_output_enabled() { return kest_audio_driver().is_enabled(); }

bool start_portaudio() {
    kest_audio_mixer& mixer = kest_audio_driver();
    if (mixer.is_enabled()) {
        library_code_notify("Error in start_portaudio(), audio already enabled.", KEST_NOTIFY_SANITY,
                            KEST_AREA_CLIENT_AUDIO_PLAYOUT);
        return false;
    }
    mixer.release_all_objects();
    mixer.set_accepting(true);
    mixer.set_enabled(true);
    if (open_and_start()) return true;
    mixer.set_enabled(false);
    mixer.set_accepting(false);
    mixer.release_all_objects();
    return false;
}

void prepare_portaudio() {
    if (prepared.valid() || portaudio_initialised) return;
    prepared = std::async(std::launch::async, Pa_Initialize);
}

void stop_portaudio() {
    // A preparation never taken by a start is shut down here like a started one.
    if (prepared.valid() && prepared.get() == paNoError) portaudio_initialised = true;
    kest_audio_mixer& mixer = kest_audio_driver();
    if (!mixer.is_enabled()) info("stop_portaudio() called, but audio not enabled.  Retrying stop.");
    mixer.set_enabled(false);
    if (the_stream) {
        PaError code = Pa_StopStream(the_stream);
        if (code != paNoError) report("kest_portaudio_driver_stop", "unable to stop stream", code);
        // A failed stop shut PortAudio down, which closed the stream with it.
        if (portaudio_initialised) {
            code = Pa_CloseStream(the_stream);
            if (code != paNoError) report("kest_portaudio_driver_stop", "unable to close stream", code);
        }
        the_stream = nullptr;
    }
    // Every start initialises PortAudio once; the matching shut-down is here.
    if (portaudio_initialised) Pa_Terminate();
    portaudio_initialised = false;
    mixer.set_accepting(false);
    mixer.set_start_handshake(false);  // a stopped output has no callback to miss
    mixer.release_all_objects();
}

void kest_audio_cleanup() {
    kest_audio_mixer& mixer = kest_audio_driver();
    mixer.cleanup();
    if (mixer.start_handshake_overdue())
        library_code_notify("Error in start_portaudio(), interrupt handler did not start?  Continuing anyway.",
                            KEST_NOTIFY_SANITY, KEST_AREA_CLIENT_AUDIO_PLAYOUT);
}
