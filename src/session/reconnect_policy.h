// When the client tries a lost connection again by itself, and how long it
// waits: the first try 2 seconds after the loss, then twice as long each time
// with random jitter, never longer than 5 minutes, at most 20 tries. A try
// that connects starts the delays from the beginning again. Two tries never
// start within 2 seconds of each other, whatever happens in between.
//
// Only a network fault of a connection that had logged in is tried again:
// not the player's disconnect, not the server's orderly logoff, not a login
// the server refused. A plain class: the clock and the random source are
// handed in, so tests drive it with their own. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class kest_reconnect_policy {
public:
    static constexpr int64_t first_delay_ms = 2000;
    static constexpr int64_t max_delay_ms = 300000;
    // Never two tries closer than this, counted from the start of one to the start of the next.
    static constexpr int64_t min_interval_ms = 2000;
    static constexpr int32_t max_attempts = 20;

    // How a connection ended.
    enum class ending {
        network_fault,      // reset, time-out, lag time-out: the only ending tried again
        player_disconnect,  // //disconnect, File / Disconnect
        server_logoff,      // the server said "logoff" before it closed
        login_refused,      // ended before the login completed
    };

    struct sources {
        std::function<int64_t()> now_ms;  // milliseconds, never going backwards
        std::function<double()> uniform;  // [0, 1)
    };

    explicit kest_reconnect_policy(sources from) : from_(std::move(from)) {}

    // A logged-in connection ended. True when a try is now scheduled (the
    // first); any other ending cancels whatever was pending.
    bool connection_lost(ending how);
    // The try that take_due_attempt() started failed to connect. True when
    // the next one is scheduled; false when the tries are used up (the policy
    // is idle again).
    bool attempt_failed();
    // The try connected: the policy is idle, and the next loss starts again
    // from the first delay.
    void connected();
    // The player stepped in: nothing more is tried.
    void cancel();

    // True once when the scheduled try is due; the caller starts it at once.
    bool take_due_attempt();

    // A try is scheduled and waits for its time.
    bool pending() const { return state_ == state::waiting; }
    // A try was started and has not connected or failed yet.
    bool attempt_running() const { return state_ == state::running; }
    bool active() const { return state_ != state::idle; }
    // The scheduled (or running) try, 1 to max_attempts; 0 when idle.
    int32_t attempt() const { return state_ == state::idle ? 0 : attempt_; }
    // The wait before the scheduled try, as chosen when it was scheduled.
    int64_t delay_ms() const { return delay_ms_; }
    // "Connection lost. Reconnecting in 8 s... (attempt 3)" for the scheduled try.
    std::string announcement() const;

    // The wait before try `attempt` (1-based) with jitter u in [0, 1): the
    // first exactly first_delay_ms; each later one doubles the nominal wait,
    // capped at max_delay_ms, and takes 80 % to 100 % of it.
    static int64_t delay_for(int32_t attempt, double u);

private:
    enum class state { idle, waiting, running };

    void schedule(int32_t attempt);

    sources from_;
    state state_ = state::idle;
    int32_t attempt_ = 0;
    int64_t delay_ms_ = 0;
    int64_t due_ms_ = 0;
    // Start of the last try; the floor of min_interval_ms counts from here.
    bool started_any_ = false;
    int64_t last_start_ms_ = 0;
};
