// The display query of gl_probe.h, run in a short-lived copy of this program.
// Asking the display about OpenGL pixel formats loads the whole OpenGL driver
// into the asking process (with Mesa's software renderer, LLVM: most of a
// second before the first window and tens of megabytes kept resident), and
// nothing in the client draws with OpenGL. So the boot only starts the probe:
// a thread spawns the copy, which answers every candidate on a pipe and ends;
// the thread then logs the answers and fills gl_attribute_list exactly as
// autodetect_gl_config does.
#pragma once

#include <string>

// Set in the copy's environment to the descriptor it answers on.
inline constexpr const char* gl_probe_fd_variable = "ORMHOLD_GL_PROBE_FD";

// In the copy (the variable is set): asks the display about every candidate,
// writes the reply and ends the process. Otherwise returns at once. Call it
// once the toolkit has opened the display, before anything else.
void answer_gl_probe_if_asked();

// Starts the copy from a thread of its own and returns at once. A copy that
// cannot start or answers nonsense counts as a display that supports nothing.
void start_gl_probe();

// The copy's reply is one '1' (supported) or '0' per candidate, in the order
// asked. Whether REPLY says candidate INDEX (0-based) is supported: false for
// every index of anything but gl_candidate_count such characters.
bool gl_probe_reply_supports(const std::string& reply, int index);
