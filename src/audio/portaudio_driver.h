// The sound card: one PortAudio output stream (44100 Hz, 2 channels, signed
// 16-bit, 1024 frames per buffer, at least 100 ms of output latency, so that
// a busy machine seldom starves it) whose callback is the process's mixer
// (kest_audio_driver(), mixer.h). GUI thread only. Reports go to the debug
// area kest_client_audio_playout (802).
#pragma once

// True when output runs. Starting while enabled is an error that changes
// nothing. It does not wait for the first callback: a callback that has not
// come one to two seconds later is reported by the clean-up. A failure is reported, leaves output disabled and every audio
// object released; the client carries on silently.
bool start_portaudio();
// Runs PortAudio's own initialisation (it looks for every host API and
// device, which can take a good part of a second) on a thread of its own, so
// that the next start_portaudio finds it done instead of doing it on the GUI
// thread. The GUI thread calls nothing else of PortAudio meanwhile: the next
// start or stop waits for it and takes it over. Does nothing while output runs.
void prepare_portaudio();
// Stops and closes the stream and releases every audio object; also when
// output was not enabled (it says so in the log at the info level).
void stop_portaudio();
bool kest_audio_output_enabled();
// The once-per-second clean-up (the client's main loop runs it as its
// per-second hook): releases finished audio objects, and reports "Error in
// start_portaudio(), interrupt handler did not start?  Continuing anyway."
// when output started without a callback since.
void kest_audio_cleanup();
