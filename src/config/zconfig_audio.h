// What the configuration manager needs from audio output to switch sound
// effects and music on and off. The audio subsystem implements it and attaches
// itself (ZConfig::attach_audio); without one, the switches only store the flags.
#pragma once

class zconfig_audio {
public:
    virtual ~zconfig_audio() = default;
    virtual bool output_enabled() const = 0;
    // Starts the output stream; false when it cannot be started.
    virtual bool start_output() = 0;
    virtual void stop_output() = 0;
    virtual void set_effects_suspended(bool suspended) = 0;
    virtual void set_music_suspended(bool suspended) = 0;
};
