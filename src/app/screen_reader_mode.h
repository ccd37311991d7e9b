// Screen reader mode: the client's native, readable views and speech for
// players who use a screen reader. Sighted players see no change while it is off.
// It is decided once at start-up, after the system configuration and the
// command line were read: on when the player's "Screen Reader Support" switch
// is on, the command line asked for it, or the desktop reports a running
// screen reader. The switch in Preferences takes effect at the next start.
#pragma once

void decide_screen_reader_mode();
bool screen_reader_mode();

// Whether the desktop's accessibility bus reports a running screen reader
// (org.a11y.Status ScreenReaderEnabled on the session bus's org.a11y.Bus
// object). No session bus, no accessibility bus or no answer within a
// second is simply no; nothing is started to ask.
bool desktop_screen_reader_running();
