/*
 * Collects notice text in one buffer until a reader takes the whole batch, and forwards callers of
 * the free function to whichever queue is registered, falling back to the debug log.
 */
#include "app/main_window_notices.h"

#include "core/debug_log.h"

namespace {
kest_notice_queue* main_queue = nullptr;
}

void kest_notice_queue::queue(const char* text) {
    pending_notice_.append(text);
    // Kept apart from the text, so even an empty notice counts as waiting.
    notice_pending_ = true;
}

bool kest_notice_queue::take(kest_text_buffer& out) {
    if (!notice_pending_) return false;
    out.assign(pending_notice_.text());
    pending_notice_.clear();
    notice_pending_ = false;
    return true;
}

void set_main_notice_queue(kest_notice_queue* queue) { main_queue = queue; }

void queue_main_window_notice(const char* text) {
    if (main_queue) {
        main_queue->queue(text);
    } else if (debug_level >= 1) {
        debug_printf("Warning in queue_notice() - no main window for notice '%s'\n", text ? text : "(null)");
    }
}
