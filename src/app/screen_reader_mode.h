// Screen reader mode: the client's native, readable views and speech for
// players who use a screen reader. Sighted players see no change while it is off.
// It is decided once at start-up, after the system configuration and the
// command line were read: on when the player's "Screen Reader Support" switch
// is on or the command line asked for it.
#pragma once

void decide_screen_reader_mode();
bool screen_reader_mode();
