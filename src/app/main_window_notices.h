// Short client notices waiting for the main window's next tick, which shows
// them in the main text display. Anything on the GUI thread may queue one,
// including code running inside a toolkit event or during start-up.
#pragma once

#include "core/string_buffer.h"

class kest_notice_queue {
public:
    // Appends the text (null as "(null)"); text past 5999 characters is cut.
    void queue(const char* text);
    // Moves everything queued into out; false when nothing was waiting.
    bool take(kest_text_buffer& out);
    bool pending() const { return notice_pending_; }

private:
    kest_string_buffer pending_notice_;
    bool notice_pending_ = false;
};

// The main window registers its queue for its lifetime (null to unregister).
void set_main_notice_queue(kest_notice_queue* queue);
// Queues on the main window; without one the text goes to the debug log.
void queue_main_window_notice(const char* text);
