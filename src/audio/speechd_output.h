// Speech through speech-dispatcher (libspeechd): one connection per client,
// opened at start-up. The connection's address is the library's default, which
// the SPEECHD_ADDRESS environment variable overrides; the service is started
// on demand when the desktop allows it.
#pragma once

#include <memory>
#include <string>

#include <libspeechd.h>

#include "audio/speech_output.h"

class kest_speechd_output : public kest_speech_output {
public:
    // Null when the service cannot be reached; error then says why.
    static std::unique_ptr<kest_speechd_output> open(std::string* error);
    ~kest_speechd_output() override;

    void say(kest_speech_priority priority, std::string_view text) override;
    void cancel() override;

private:
    explicit kest_speechd_output(SPDConnection* connection) : connection_(connection) {}

    SPDConnection* connection_;
    bool failure_logged_ = false;  // a lost service is logged once, not per message
};
