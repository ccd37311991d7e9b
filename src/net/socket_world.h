// The socket world: every socket object the main loop polls. The loop calls
// these four steps once per iteration (tick_sockets once per second), on the
// GUI thread; none of them may block.
//
// No socket objects exist yet, so the steps have nothing to walk.
#pragma once

// Destroys sockets whose close time has come and reads every readable socket.
void read_sockets();
// Runs each writeable socket's per-iteration processing; a socket still
// connecting completes its connection check instead.
void process_sockets();
// Runs each writeable socket's once-per-second work (keepalive, time-outs).
void tick_sockets();
// Flushes queued output and runs the delayed destructions.
void write_sockets();
