/*
 * Switches one timer between a repeating tick and a single-shot sleep, and watches the sockets
 * during the sleep. after_tick chooses the state when a tick ends; a toolkit event reaches wake
 * through FilterEvent, and a ready socket reaches socket_ready. asleep_ tells both whether there
 * is a sleep to end.
 */
#include "app/loop_sleeper.h"

#include <utility>

#include <wx/evtloop.h>

namespace {

// Events that never need the main loop: timers, painting, the pointer
// passing over, idle and update-UI offers.
bool wakes_main_loop(wxEventType type) {
    return type != wxEVT_TIMER && type != wxEVT_PAINT && type != wxEVT_ERASE_BACKGROUND && type != wxEVT_IDLE &&
           type != wxEVT_UPDATE_UI && type != wxEVT_MOTION && type != wxEVT_ENTER_WINDOW &&
           type != wxEVT_LEAVE_WINDOW && type != wxEVT_SET_CURSOR;
}

bool is_key(wxEventType type) { return type == wxEVT_KEY_DOWN || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK; }

}  // namespace

kest_loop_sleeper::kest_loop_sleeper(wxTimer& timer, std::function<void()> run_tick,
                                     std::function<void(bool key)> on_event)
    : timer_(timer), run_tick_(std::move(run_tick)), on_event_(std::move(on_event)) {
    wxEvtHandler::AddFilter(this);
}

kest_loop_sleeper::~kest_loop_sleeper() {
    wxEvtHandler::RemoveFilter(this);
    drop_watches();
}

int kest_loop_sleeper::FilterEvent(wxEvent& event) {
    wxEventType type = event.GetEventType();
    if (wakes_main_loop(type)) {
        if (on_event_) on_event_(is_key(type));
        wake();
    }
    return Event_Skip;
}

void kest_loop_sleeper::after_tick(const kest_loop_wait& wait, const kest_socket_wait_set& sockets) {
    // The single-shot timer may have ended the last sleep, which leaves its watches in place, so
    // they go before new ones are added.
    drop_watches();
    if (!wait.rhythm) {
        for (int i = 0; i < sockets.count; ++i) {
            const kest_socket_wait& socket = sockets.sockets[i];
            int flags = wxEVENT_SOURCE_EXCEPTION;
            if (socket.read) flags |= wxEVENT_SOURCE_INPUT;
            if (socket.write) flags |= wxEVENT_SOURCE_OUTPUT;
            wxEventLoopSource* watch = wxEventLoopBase::AddSourceForFD(socket.fd, this, flags);
            if (!watch) {
                // A socket the toolkit cannot watch would go unheard: stay on the rhythm.
                drop_watches();
                start_rhythm();
                return;
            }
            watches_.push_back(watch);
        }
        asleep_ = true;
        // A pending single shot also makes IsRunning() true; with this flag still set,
        // start_rhythm would mistake it for the rhythm and return early.
        rhythm_running_ = false;
        timer_.StartOnce(wait.sleep_ms);
        return;
    }
    start_rhythm();
}

void kest_loop_sleeper::wake() {
    if (!asleep_) return;
    drop_watches();
    start_rhythm();
}

void kest_loop_sleeper::socket_ready() {
    // Both directions may report in one poll; the first runs the tick.
    if (!asleep_) return;
    // The sleep is fully undone before run_tick_, because that tick ends in after_tick, which may
    // set up new watches and a new timer that must survive.
    drop_watches();
    asleep_ = false;
    timer_.Stop();
    run_tick_();
}

void kest_loop_sleeper::start_rhythm() {
    asleep_ = false;
    // A running rhythm keeps its phase.
    if (rhythm_running_ && timer_.IsRunning()) return;
    rhythm_running_ = true;
    timer_.Start(kest_loop_pacer::tick_ms, wxTIMER_CONTINUOUS);
}

void kest_loop_sleeper::drop_watches() {
    // The sleeper owns the sources AddSourceForFD returned; deleting one ends its watch.
    for (wxEventLoopSource* watch : watches_) delete watch;
    watches_.clear();
}
