// The sound card: one PortAudio output stream (44100 Hz, 2 channels, signed
// 16-bit, 1024 frames per buffer) whose callback is the process's mixer
// (kest_audio_driver(), mixer.h). GUI thread only. Reports go to the debug
// area kest_client_audio_playout (802).
#pragma once

// True when output runs. Starting while enabled is an error that changes
// nothing. A failure is reported, leaves output disabled and every audio
// object released; the client carries on silently.
bool start_portaudio();
// Stops and closes the stream and releases every audio object; also when
// output was not enabled (it says so in the log at the info level).
void stop_portaudio();
bool kest_audio_output_enabled();
// The main loop's once-per-second clean-up of finished audio objects.
void kest_audio_cleanup();
