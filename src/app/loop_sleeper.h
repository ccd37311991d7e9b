// The main loop's one wait, at the toolkit's edge.
//
// After every tick the main window hands the sleeper the pacer's decision
// (net/loop_pacer.h) and what the sockets wait for. On the rhythm, the main
// loop's timer repeats every 20 ms, untouched. Asleep, the timer is set once
// for the next due job and every socket is watched in the toolkit's own poll,
// so the process blocks until a socket is readable or writable, the timer
// fires, or the toolkit has an event:
//   - a ready socket runs the tick at once (so a handshake step or game text
//     is taken in as soon as it arrives);
//   - a toolkit event (seen by the sleeper as the process's event filter) or
//     work added from another thread calls wake(), which goes back to the
//     rhythm; the next ticks decide again.
// The watches exist only while asleep: the toolkit's poll reports a readable
// socket again and again until it is read, which on the rhythm is the
// loop's job.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include "net/loop_pacer.h"
#include "net/socket_world.h"

class kest_loop_sleeper : public wxEventLoopSourceHandler, public wxEventFilter {
public:
    // timer: the main loop's timer, already running at the rhythm; run_tick
    // runs one tick (which ends by calling after_tick); on_event hears of
    // every toolkit event that may need a tick (key: it was a key) before
    // the sleeper wakes the loop for it.
    kest_loop_sleeper(wxTimer& timer, std::function<void()> run_tick, std::function<void(bool key)> on_event);
    ~kest_loop_sleeper() override;
    kest_loop_sleeper(const kest_loop_sleeper&) = delete;
    kest_loop_sleeper& operator=(const kest_loop_sleeper&) = delete;

    void after_tick(const kest_loop_wait& wait, const kest_socket_wait_set& sockets);
    // Back to the rhythm when asleep; nothing otherwise. GUI thread only.
    void wake();
    bool asleep() const { return asleep_; }

    void OnReadWaiting() override { socket_ready(); }
    void OnWriteWaiting() override { socket_ready(); }
    void OnExceptionWaiting() override { socket_ready(); }
    int FilterEvent(wxEvent& event) override;

private:
    void socket_ready();
    void start_rhythm();
    void drop_watches();

    wxTimer& timer_;
    std::function<void()> run_tick_;
    std::function<void(bool key)> on_event_;
    std::vector<wxEventLoopSource*> watches_;
    bool asleep_ = false;
    bool rhythm_running_ = true;
};
