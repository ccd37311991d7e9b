/*
 * Opens one speech-dispatcher connection, hands it to an object that owns it, and passes text and
 * cancel requests on until the destructor closes it.
 */
#include "audio/speechd_output.h"

#include <cstdlib>
#include <string>

#include <libspeechd.h>

#include "core/debug_log.h"

std::unique_ptr<kest_speechd_output> kest_speechd_output::open(std::string* error) {
    char* reason = nullptr;
    SPDConnection* connection =
        spd_open2("ormhold", "main", nullptr, SPD_MODE_SINGLE, nullptr, /*autospawn=*/1, &reason);
    if (!connection) {
        if (error) *error = reason ? reason : "unknown error";
        // The error string already holds its own copy of the message, so the library's buffer can
        // go.
        free(reason);
        return nullptr;
    }
    free(reason);
    return std::unique_ptr<kest_speechd_output>(new kest_speechd_output(connection));
}

kest_speechd_output::~kest_speechd_output() { spd_close(connection_); }

void kest_speechd_output::say(kest_speech_priority priority, std::string_view text) {
    SPDPriority level = priority == kest_speech_priority::message ? SPD_MESSAGE : SPD_TEXT;
    // A string_view need not end in a zero byte, which the C call relies on.
    std::string copy(text);
    if (spd_say(connection_, level, copy.c_str()) < 0 && !failure_logged_ && debug_level >= 1) {
        failure_logged_ = true;
        debug_printf("Error in kest_speechd_output::say(), the speech service did not take the text.\n");
    }
}

void kest_speechd_output::cancel() { spd_cancel(connection_); }
