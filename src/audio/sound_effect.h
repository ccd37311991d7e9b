// kest_sound_effect: one named sound of the soundpack, decoded once into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class kest_audio_sample_buffer;

class kest_sound_effect {
public:
    enum load_state : int32_t { not_loaded = 0, loaded = 3, load_failed = 99 };
    // Ten seconds of 44100 Hz stereo 16-bit sound: the most one effect may decode to.
    static constexpr int64_t max_decoded_bytes = 1764000;

    explicit kest_sound_effect(const char* name);
    ~kest_sound_effect();  // releases the buffer's reference
    kest_sound_effect(const kest_sound_effect&) = delete;
    kest_sound_effect& operator=(const kest_sound_effect&) = delete;

    // False when the file cannot be opened (the state stays as it was);
    // otherwise true, with the state loaded (44100 Hz, one or two channels,
    // 5 ms fades at both ends) or load_failed. Messages at debug level 2.
    // A file that failed is remembered and not decoded again while it stays
    // the same file (device, inode, size and modification time): the
    // updater, or the player, replacing it makes it a new file.
    bool load_from_ogg_file(const char* path);

    int32_t state() const { return state_; }
    // The decoded sound while loaded (the effect holds one reference), else null.
    kest_audio_sample_buffer* buffer() const { return buffer_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }  // where it was loaded from

private:
    struct file_identity {
        std::string path;
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modified_ns = 0;
        bool operator==(const file_identity&) const = default;
    };
    // The identity of the open file at path; false when it cannot be told.
    static bool identify(FILE* file, const char* path, file_identity& out);

    std::vector<file_identity> failed_files_;  // one entry per path at most
    kest_audio_sample_buffer* buffer_ = nullptr;
    int32_t state_ = not_loaded;
    std::string name_;
    std::string path_;
};
