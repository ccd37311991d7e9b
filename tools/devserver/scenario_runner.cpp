/*
 * Steps through a parsed script as a resumable state machine driven by outside events. start(),
 * received(), tick() and flood_answered() all end in run(), which executes steps until one has to
 * wait, then returns and tries the same step again on the next event. next_ marks the current
 * step, inbox_ holds client messages for the wait steps, and flood_ tracks the single outstanding
 * ping that flood and soak steps share. Timeouts are noticed only inside run(), so tick() must
 * keep coming, with times from the same clock as the other calls.
 */
#include "scenario_runner.h"

#include <algorithm>

#include "soak_messages.h"

namespace {

// The line a text_block carries, without its line end.
std::string command_line(const devserver_message& m) {
    // Removes one "\n" and then one "\r", so "look\r\n" gives "look" while "look\n\n" keeps its
    // first line end.
    std::string t = m.text("text");
    if (!t.empty() && t.back() == '\n') t.pop_back();
    if (!t.empty() && t.back() == '\r') t.pop_back();
    return t;
}

}  // namespace

scenario_runner::scenario_runner(const scenario_script& script, scenario_actions& actions)
    : script_(script), actions_(actions) {}

void scenario_runner::start(int64_t now_ms) {
    started_ = true;
    run(now_ms);
}

void scenario_runner::received(const devserver_message& message, int64_t now_ms) {
    if (finished()) return;
    // Queued even before start(), so early messages can still satisfy the first wait.
    inbox_.push_back(message);
    if (started_) run(now_ms);
}

void scenario_runner::tick(int64_t now_ms) {
    if (started_) run(now_ms);
}

void scenario_runner::flood_answered(bool ok, int64_t now_ms) {
    // Only an outstanding ping can be resolved; a repeated outcome, or one that comes when nothing
    // was sent, is ignored.
    if (flood_ != flood_state::sent) return;
    flood_ = ok ? flood_state::answered : flood_state::failed;
    if (started_) run(now_ms);
}

bool scenario_runner::wait_satisfied() {
    const scenario_step& step = script_.steps[next_];
    // Each message examined is consumed, the matching one included, so one message cannot satisfy
    // two waits. With "north" and "look" queued, a wait for "look" uses up both.
    while (!inbox_.empty()) {
        devserver_message m = std::move(inbox_.front());
        inbox_.pop_front();
        if (step.op == scenario_op::wait_message && m.service == step.text) return true;
        if (step.op == scenario_op::wait_command && m.service == "text_block" && command_line(m) == step.text)
            return true;
    }
    return false;
}

void scenario_runner::run(int64_t now_ms) {
    while (!finished()) {
        const scenario_step& step = script_.steps[next_];
        // The start time is taken once per step. A return below leaves step_active_ set, so later
        // calls measure from the first attempt; a break clears it and moves on.
        if (!step_active_) {
            step_active_ = true;
            step_started_ms_ = now_ms;
        }
        switch (step.op) {
        case scenario_op::send: actions_.send(step.message); break;
        case scenario_op::pings: actions_.answer_pings(step.number != 0); break;
        case scenario_op::timeout: timeout_ms_ = step.number; break;
        case scenario_op::fault:
            actions_.fault(static_cast<scenario_fault>(step.number));
            // A reset ends the script with next_ still on this step. The other faults let the
            // following steps run.
            if (static_cast<scenario_fault>(step.number) == scenario_fault::reset) {
                stopped_ = true;
                return;
            }
            break;
        case scenario_op::close:
            stopped_ = true;
            actions_.close();
            return;
        case scenario_op::sleep:
            if (now_ms - step_started_ms_ < step.number) return;
            break;
        case scenario_op::flood:
            // Sends once, however often the step is retried. The state becomes sent first, because
            // flood_answered() drops outcomes in any other state.
            if (flood_ == flood_state::idle) {
                flood_ = flood_state::sent;
                actions_.flood(step.data, static_cast<int32_t>(step.number));
            }
            if (flood_ == flood_state::failed) {
                stopped_ = true;
                flood_ = flood_state::idle;
                actions_.failed("script line " + std::to_string(step.line) + ": the ping after the flood failed");
                return;
            }
            if (flood_ == flood_state::sent) {
                if (now_ms - step_started_ms_ >= timeout_ms_) {
                    stopped_ = true;
                    actions_.failed("script line " + std::to_string(step.line) +
                                    ": timed out waiting for the answer to the flood");
                }
                return;
            }
            // Only an answered flood gets here. Back to idle, so that the next flood step sends
            // its data.
            flood_ = flood_state::idle;
            break;
        case scenario_op::soak:
            if (!soak(step, now_ms)) return;
            break;
        case scenario_op::wait_command:
        case scenario_op::wait_message:
            if (!wait_satisfied()) {
                // Checked only after the inbox is searched, so a matching message wins even when
                // the limit has passed. With the default limit, a wait begun at 1000 ms fails on
                // the first call at 31000 or later.
                if (now_ms - step_started_ms_ >= timeout_ms_) {
                    stopped_ = true;
                    actions_.failed("script line " + std::to_string(step.line) + ": timed out waiting for " +
                                    (step.op == scenario_op::wait_command ? "command '" : "service '") + step.text +
                                    "'");
                }
                return;
            }
            break;
        }
        step_active_ = false;
        ++next_;
    }
}

// Each pass either waits for, fails on or moves past the last ping. With 2500 messages in batches
// of 1000, it syncs at 1000, 2000 and 2500, and the answer to the last sync ends the step.
bool scenario_runner::soak(const scenario_step& step, int64_t now_ms) {
    for (;;) {
        if (flood_ == flood_state::sent) {
            if (now_ms - step_started_ms_ >= timeout_ms_) {
                stopped_ = true;
                actions_.failed("script line " + std::to_string(step.line) +
                                ": timed out waiting for the answer to a soak batch");
            }
            return false;
        }
        if (flood_ == flood_state::failed) {
            stopped_ = true;
            flood_ = flood_state::idle;
            actions_.failed("script line " + std::to_string(step.line) + ": the ping after a soak batch failed");
            return false;
        }
        flood_ = flood_state::idle;
        if (soak_sent_ >= step.number) {
            // Cleared so that a later soak step starts again from message 0.
            soak_sent_ = 0;
            return true;
        }
        int64_t end = std::min(step.number, soak_sent_ + step.batch);
        for (; soak_sent_ < end; ++soak_sent_) actions_.send(soak_message(soak_sent_));
        // Restarts the clock, which makes the timeout apply to each batch and not to the whole
        // soak.
        step_started_ms_ = now_ms;
        flood_ = flood_state::sent;
        actions_.soak_sync(soak_sent_, step.number);
    }
}
