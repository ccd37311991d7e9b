// kest_audio_object: anything the mixer plays. An object is created on the
// GUI thread and registers itself with a mixer at once; the mixer's callback
// thread then asks it for one stereo frame at a time until it reports its end,
// and the mixer hands it back to the GUI side, which calls release().
#pragma once

#include <cstdint>

class kest_audio_mixer;

class kest_audio_object {
public:
    // Called by the mixer (never inside its callback) once the object has
    // finished or output stops. The default deletes the object.
    virtual void release() { delete this; }
    virtual ~kest_audio_object() = default;
    // One stereo frame into left and right, true; false once the object has
    // finished (it then produces nothing more). Runs on the mixing thread: it
    // must not allocate, log or block.
    virtual bool get_sample(int16_t* left, int16_t* right) = 0;

private:
    friend class kest_audio_mixer;
    // The link of the one mixer list the object is in.
    kest_audio_object* next_in_list_ = nullptr;
};
