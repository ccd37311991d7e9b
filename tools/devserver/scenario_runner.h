// Plays a scenario script on one connection. The connection feeds it every
// message the client sends and calls tick() regularly; the runner answers
// through scenario_actions. Messages that arrive before the script waits for
// them are kept, so a wait also matches what came in earlier and was not yet
// matched; a wait passes over (and drops) messages that do not match it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "message.h"
#include "scenario_script.h"

class scenario_actions {
public:
    virtual ~scenario_actions() = default;
    virtual void send(const devserver_message& message) = 0;
    virtual void answer_pings(bool on) = 0;
    virtual void close() = 0;
    // A flood step: send data as "text_block" packets of at most chunk bytes
    // (cut after their last line end), then an "rpc/ping" request. The owner
    // calls scenario_runner::flood_answered() when the answer (or its failure) arrives.
    virtual void flood(const std::string& data, int32_t chunk) = 0;
    virtual void fault(scenario_fault kind) = 0;
    // A soak batch was sent: send an "rpc/ping" request and call
    // scenario_runner::flood_answered() with its outcome. sent and total count messages.
    virtual void soak_sync(int64_t sent, int64_t total) = 0;
    // The script cannot go on (a wait ran out); the text says why. The connection is closed after this.
    virtual void failed(const std::string& reason) = 0;
};

class scenario_runner {
public:
    scenario_runner(const scenario_script& script, scenario_actions& actions);

    // Runs the steps that can run now.
    void start(int64_t now_ms);
    void received(const devserver_message& message, int64_t now_ms);
    void tick(int64_t now_ms);
    // The client answered the flood's ping (ok) or the request failed.
    void flood_answered(bool ok, int64_t now_ms);

    bool finished() const { return next_ >= script_.steps.size() || stopped_; }
    // Index of the step being waited on (for reports).
    size_t position() const { return next_; }

    static constexpr int64_t default_timeout_ms = 30000;

private:
    void run(int64_t now_ms);
    // True when the current wait step is satisfied by a kept message.
    bool wait_satisfied();
    // One soak step: false while it waits for a batch's answer.
    bool soak(const scenario_step& step, int64_t now_ms);

    const scenario_script& script_;
    scenario_actions& actions_;
    size_t next_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    int64_t timeout_ms_ = default_timeout_ms;
    int64_t step_started_ms_ = 0;   // when the current wait or sleep began
    bool step_active_ = false;
    std::deque<devserver_message> inbox_;
    enum class flood_state { idle, sent, answered, failed } flood_ = flood_state::idle;
    int64_t soak_sent_ = 0;  // messages of the current soak step sent so far
};
