// Where spoken text goes: the speech service (speechd_output.h), or in tests
// of the speech policy a recorder. The player's own voice, rate and language
// apply; the client chooses only the priority.
#pragma once

#include <string_view>

enum class kest_speech_priority {
    text,     // game text and channel messages: queued, interrupted by a message
    message,  // the client's own notices, vitals warnings, answers to the reading keys
};

class kest_speech_output {
public:
    virtual ~kest_speech_output() = default;
    // UTF-8 text, never empty.
    virtual void say(kest_speech_priority priority, std::string_view text) = 0;
    // Stops what is being spoken and drops everything queued.
    virtual void cancel() = 0;
};
