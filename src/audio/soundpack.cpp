/*
 * Finds sounds by name, loads each on first use and starts playouts of it on the mixer.
 * try_play_sound asks get_sound_data for the effect, which comes from the cache or is loaded from
 * the first candidate path that yields a usable file; the playout then shares the effect's buffer
 * by reference count. That count also limits how many copies play at once. set_paths must have
 * supplied a root before anything is played, and names are checked before they become part of a
 * path.
 */
#include "audio/soundpack.h"

#include <cstring>
#include <new>
#include <vector>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/sample_buffer.h"
#include "audio/sound_effect.h"
#include "core/confined_name.h"
#include "core/debug_log.h"
#include "core/files.h"
#include "core/string_buffer.h"

namespace {

// The parameter is unsigned because a UTF-8 byte such as 0xC3 would be negative as a signed char
// and pass for a control byte.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The name as it may appear in the log: control bytes shown as '?'.
void append_printable(kest_text_buffer& out, const char* name) {
    for (const char* p = name; *p; ++p) out.append(is_control(static_cast<unsigned char>(*p)) ? '?' : *p);
}

void log_refused(const char* where, const char* name) { kest_soundpack_log_refused(where, "sound name", name); }

}  // namespace

// The name must not be null; callers in this code substitute "(null)". Replacing control bytes
// keeps a name with a newline in it from breaking the log line.
void kest_soundpack_log_refused(const char* where, const char* what, const char* name) {
    if (debug_level < 1) return;
    kest_string_buffer printable;
    append_printable(printable, name);
    debug_printf("Warning in kest_soundpack::%s(), refusing %s '%s'.\n", where, what, printable.text());
}

bool kest_soundpack_name_is_safe(const char* name) { return kest_name_stays_inside(name); }

kest_soundpack::kest_soundpack(kest_audio_mixer& mixer) : mixer_(mixer) {}
kest_soundpack::kest_soundpack() : kest_soundpack(kest_audio_driver()) {}

kest_soundpack::~kest_soundpack() {
    delete_all_music_channels();
    std::vector<void*> effects;
    cache_.list(effects);
    // The soundpack owns the cached effects, which the cache holds as untyped pointers. Deleting
    // one drops only its own reference, so a playout still running keeps its samples.
    for (void* effect : effects) delete static_cast<kest_sound_effect*>(effect);
}

// The flags keep a null path apart from an empty one. Effects already loaded stay in the cache, so
// new paths matter only for sounds loaded afterwards.
void kest_soundpack::set_paths(const char* root, const char* second_root) {
    root_set_ = root != nullptr;
    root_ = root ? root : "";
    second_root_set_ = second_root != nullptr;
    second_root_ = second_root ? second_root : "";
}

// With base "/r", middle "/soundpack/" and name "bump" the result is "/r/soundpack/bump.ogg". The
// name is inserted as it stands, so callers check it first.
bool kest_soundpack::build_path(kest_text_buffer& out, const char* base, const char* middle, const char* name) {
    out.clear();
    out.append(base).append(middle).append(name).append(".ogg");
    return !out.overflowed();  // a cut path would name some other file
}

bool kest_soundpack::try_play_sound(const char* name) {
    if (!root_set_) {
        if (debug_level >= 1) debug_printf("Error in kest_soundpack::try_play_sound() - no soundpack path set yet.\n");
        return false;
    }
    kest_string_buffer word;
    // Only the text up to the first space, tab or newline names the sound: "bump loud" plays
    // "bump". A null name becomes an empty word.
    if (name) word.append(std::string(name, strcspn(name, " \t\n")).c_str());

    kest_sound_effect* effect = get_sound_data(word.text());
    // Muting is tested after the lookup, so a muted request still loads the sound into the cache.
    if (!effect || muted_) return false;

    // Playouts that finished hand their references back first, so the limit
    // counts only copies still playing.
    mixer_.release_done_objects();
    kest_audio_sample_buffer* buffer = effect->buffer();
    // The effect itself holds one reference, so the count is the running copies plus one. With a
    // limit of 4, a count of 4 means three copies are playing and a fourth may start; a count of 5
    // is refused.
    if (buffer->reference_count() <= kest_soundpack_max_playouts_per_sound) {
        new kest_audio_playout_from_buffer(buffer, mixer_);  // the mixer owns it
        if (debug_level >= 3)
            debug_printf("kest_soundpack::try_play_sound() - queueing %d channel, %lld samples audio buffer for '%s'\n",
                         buffer->channels(), static_cast<long long>(buffer->frames()), word.text());
        return true;
    }
    if (debug_level >= 3)
        debug_printf("kest_soundpack::try_play_sound() - too many simultaneous playouts of '%s'\n", word.text());
    return false;
}

// Returns an effect only when it is loaded. One whose files all fail stays in the cache unloaded,
// and the next request walks the paths again, so a file added meanwhile is found.
kest_sound_effect* kest_soundpack::get_sound_data(const char* name) {
    if (!kest_soundpack_name_is_safe(name)) {
        log_refused("get_sound_data", name ? name : "(null)");
        return nullptr;
    }
    kest_sound_effect* effect;
    {
        // Lookup and insertion share one lock, so two threads asking for a new name cannot both
        // add it. File reading and decoding happen after it is released.
        std::lock_guard<std::mutex> lock(cache_mutex_);
        effect = static_cast<kest_sound_effect*>(cache_.find(name));
        if (!effect) {
            effect = new (std::nothrow) kest_sound_effect(name);
            if (!effect || !cache_.add(effect, name)) {
                // An effect the cache did not accept has no other owner; deleting null after a
                // failed allocation does nothing.
                delete effect;
                if (debug_level >= 1)
                    debug_printf("Error in kest_soundpack::get_sound_data(), could not create sound effect for name "
                                 "'%s', wtf?\n",
                                 name);
                return nullptr;
            }
        }
    }
    if (effect->state() == kest_sound_effect::loaded) {
        if (debug_level >= 3) debug_printf("kest_soundpack::get_sound_data() - found sound '%s'.\n", name);
        return effect;
    }

    kest_string_buffer path;
    // Overrides come first, then the second root if one is set, then the root's own soundpack. A
    // path that is too long, missing or undecodable just moves the search on, so a broken override
    // falls back to the ordinary sound.
    if (build_path(path, root_.c_str(), "/soundpack_overrides/", name) &&
        file_load_to_memory(effect, path.text(), "custom"))
        return effect;
    if (second_root_set_ && build_path(path, second_root_.c_str(), "/soundpack/", name) &&
        file_load_to_memory(effect, path.text(), "SVN"))
        return effect;
    if (build_path(path, root_.c_str(), "/soundpack/", name) && file_load_to_memory(effect, path.text(), "default"))
        return effect;
    return nullptr;
}

bool kest_soundpack::file_load_to_memory(kest_sound_effect* effect, const char* path, const char* kind) {
    if (!effect->load_from_ogg_file(path)) {
        if (debug_level >= 3)
            debug_printf("kest_soundpack::file_load_to_memory() - unable to open %s soundpack file '%s'.\n", kind, path);
        return false;
    }
    // The loader returns true for any file it could open, so the state decides whether the sound
    // is usable.
    if (effect->state() != kest_sound_effect::loaded) {
        if (debug_level >= 1)
            debug_printf("kest_soundpack::file_load_to_memory() - failed to decode %s soundpack file '%s'.\n", kind,
                         path);
        return false;
    }
    if (debug_level >= 3) debug_printf("kest_soundpack::file_load_to_memory() - got %s sound '%s'.\n", kind, path);
    return true;
}

// Searches in the same order as get_sound_data but tests only that the file exists, decoding
// nothing. The path in out is meaningful only on true; after a failed search it may still hold the
// last candidate.
bool kest_soundpack::try_construct_valid_path(kest_text_buffer& out, const char* name) {
    out.clear();
    if (!kest_soundpack_name_is_safe(name)) {
        log_refused("try_construct_valid_path", name ? name : "(null)");
        return false;
    }
    if (build_path(out, root_.c_str(), "/soundpack_overrides/", name) && kest_file_exists(out.text())) {
        if (debug_level >= 3) debug_printf("kest_soundpack::try_construct_valid_path() - found custom file '%s'.\n",
                                           out.text());
        return true;
    }
    if (second_root_set_ && build_path(out, second_root_.c_str(), "/soundpack/", name) &&
        kest_file_exists(out.text())) {
        if (debug_level >= 3)
            debug_printf("kest_soundpack::try_construct_valid_path() - found SVN file '%s'.\n", out.text());
        return true;
    }
    if (build_path(out, root_.c_str(), "/soundpack/", name) && kest_file_exists(out.text())) {
        if (debug_level >= 3) debug_printf("kest_soundpack::try_construct_valid_path() - found file '%s'.\n",
                                           out.text());
        return true;
    }
    return false;
}
