// The soundpack's music: its channels and the server's music messages.
#include <cstring>
#include <vector>

#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/soundpack.h"
#include "core/debug_log.h"
#include "core/files.h"
#include "core/string_buffer.h"

namespace {

// The operation arrives as a plain number, so it may match no enumerator; such a number passes
// through the switch and gives false, just as invalid does. channel_create counts as known here
// although control_music_playout() handles it before asking.
bool is_known(int32_t op) {
    switch (static_cast<kest_music_op>(op)) {
        case kest_music_op::channel_create:
        case kest_music_op::channel_delete:
        case kest_music_op::configure:
        case kest_music_op::set_fadein:
        case kest_music_op::set_fadeout:
        case kest_music_op::set_loop:
        case kest_music_op::soft_start_playout:
        case kest_music_op::hard_start_playout:
        case kest_music_op::soft_suspend:
        case kest_music_op::hard_suspend:
        case kest_music_op::soft_unsuspend:
        case kest_music_op::hard_unsuspend:
        case kest_music_op::soft_stop:
        case kest_music_op::hard_stop:
            return true;
        case kest_music_op::invalid:
            break;
    }
    return false;
}

// Returns a separate list of pointers, so a caller can remove entries from the map while it walks
// the list, as delete_all_music_channels() does. The channels themselves stay owned by the map.
std::vector<soundpack_music_channel*> channels_of(const kest_void_pointer_map& map) {
    std::vector<void*> values;
    map.list(values);
    std::vector<soundpack_music_channel*> channels;
    for (void* v : values) channels.push_back(static_cast<soundpack_music_channel*>(v));
    return channels;
}

}  // namespace

// The map holds untyped pointers. The cast is right because create_music_channel() stores a
// soundpack_music_channel there and nothing else.
soundpack_music_channel* kest_soundpack::music_channel(const char* name) const {
    return static_cast<soundpack_music_channel*>(music_channels_.find(name));
}

// The checks run in a fixed order: channel name, creation, existence of the channel, then the
// operation number. An unknown operation on a channel that does not exist is therefore reported as
// a missing channel. Each refusal appends its reason to error before any channel has been touched.
bool kest_soundpack::control_music_playout(const kest_music_playout_request& m, kest_text_buffer& error) {
    const char* name = m.channel_name.c_str();
    if (m.channel_name.empty()) {
        error.append("arg 'channel' is required for all operations");
        return false;
    }
    if (debug_level > 2)
        debug_printf("kest_soundpack::control_music_playout() - op %d, channame '%s', fadein %d, fadeout %d, loop %d, "
                     "fname '%s'\n",
                     m.op, name, m.fadein, m.fadeout, m.loop, m.filename.c_str());

    // Looked up before the operation is examined because creation needs the name to be free, while
    // the other operations need the channel to exist.
    soundpack_music_channel* channel = music_channel(name);
    if (static_cast<kest_music_op>(m.op) == kest_music_op::channel_create) {
        if (channel) {
            error.append_printf("channel '%s' already exists", name);
            return false;
        }
        return create_music_channel(m, error);
    }
    if (!channel) {
        error.append_printf("channel '%s' does not exist", name);
        return false;
    }
    // Without this test an unknown number would match no case below, leave ok at true and be
    // reported to the caller as a success.
    if (!is_known(m.op)) {
        error.append_printf("operation %d currently unimplemented", m.op);
        return false;
    }

    bool ok = true;
    switch (static_cast<kest_music_op>(m.op)) {
        case kest_music_op::channel_delete:
            // The entry goes first, so the map never holds a pointer to a deleted channel. This
            // case has to return instead of break, because the sweep after the switch would use
            // the channel again. name stays valid throughout, as it points into the message.
            music_channels_.remove(name);
            delete channel;
            return true;
        case kest_music_op::configure:
            channel->set_fadein(m.fadein);
            channel->set_fadeout(m.fadeout);
            channel->set_loop(m.loop != 0);
            return true;
        case kest_music_op::set_fadein:
            channel->set_fadein(m.fadein);
            return true;
        case kest_music_op::set_fadeout:
            channel->set_fadeout(m.fadeout);
            return true;
        case kest_music_op::set_loop:
            channel->set_loop(m.loop != 0);
            return true;
        case kest_music_op::soft_start_playout:
            ok = music_try_soft_start(*channel, m.filename.c_str(), error);
            break;
        case kest_music_op::hard_start_playout:
            ok = music_try_hard_start(*channel, m.filename.c_str(), error);
            break;
        case kest_music_op::soft_suspend:
            channel->soft_suspend_all();
            break;
        case kest_music_op::hard_suspend:
            channel->hard_suspend_all();
            break;
        case kest_music_op::soft_unsuspend:
            // While music is switched off the request does nothing and still counts as a success.
            // Resuming here would make one channel sound despite the switch;
            // music_try_resume_all_channels() later resumes the current playout of each channel.
            if (!music_all_suspended_) channel->soft_unsuspend_current();
            break;
        case kest_music_op::hard_unsuspend:
            if (!music_all_suspended_) channel->hard_unsuspend_current();
            break;
        case kest_music_op::soft_stop:
            channel->stop_all_fadeout();
            break;
        case kest_music_op::hard_stop:
            channel->stop_all_immediate();
            break;
        // Neither value gets this far: creation returned above and is_known() refuses invalid.
        // They are listed so that the switch names them.
        case kest_music_op::channel_create:
        case kest_music_op::invalid:
            break;
    }
    // Reached after a failed start too, so ok is kept apart and returned unchanged. The operations
    // that only change settings have returned already and skip this sweep.
    channel->remove_finished_playouts();
    return ok;
}

bool kest_soundpack::create_music_channel(const kest_music_playout_request& m, kest_text_buffer& error) {
    // Tested before anything is allocated. With 15 channels a sixteenth is still created; with 16
    // the request is refused.
    if (music_channels_.count() >= kest_soundpack_max_music_channels) {
        error.append_printf("too many music channels (%d), '%s' not created", kest_soundpack_max_music_channels,
                            m.channel_name.c_str());
        if (debug_level >= 1)
            debug_printf("Warning in kest_soundpack::control_music_playout(), refusing channel '%s': %d channels "
                         "exist.\n",
                         m.channel_name.c_str(), kest_soundpack_max_music_channels);
        return false;
    }
    // The caller has already made sure that the name is free. The fades and the loop flag are set
    // before the channel enters the map, so a lookup finds it fully configured. From add() on the
    // map's owner, this soundpack, must delete it, through channel_delete or
    // delete_all_music_channels().
    auto* channel = new soundpack_music_channel(m.channel_name.c_str(), mixer_);
    channel->set_fadein(m.fadein);
    channel->set_fadeout(m.fadeout);
    channel->set_loop(m.loop != 0);
    music_channels_.add(channel, m.channel_name.c_str());
    return true;
}

bool kest_soundpack::music_try_soft_start(soundpack_music_channel& channel, const char* filename,
                                          kest_text_buffer& error) {
    kest_string_buffer path;
    if (!try_construct_valid_path(path, filename)) {
        if (debug_level > 2)
            debug_printf("Warning in kest_soundpack::music_try_soft_start(), no valid path found for '%s'.  Using empty "
                         "filename.\n",
                         filename);
        // A failed search can leave the normal file's path in the buffer. It has to be cleared, or
        // the channel would be told to play a file that does not exist instead of receiving the
        // empty path that only suspends its other playouts.
        path.clear();
    }
    // The first argument is what separates a soft start (false) from a hard one (true). Passing
    // the all-suspended flag lets a playout started while music is off begin suspended, so that
    // resuming can pick it up later.
    return channel.create_and_start_new_playout_object(false, path.text(), music_all_suspended_, error);
}

// Builds the path in out from a name that already includes its folder. With the root "/r",
// "soundpack/music/town.ogg" becomes "/r/soundpack/music/town.ogg". True means that the name is
// acceptable, not that the file exists or that the path fitted into the buffer.
bool kest_soundpack::hard_start_path(kest_text_buffer& out, const char* filename) {
    out.clear();
    if (!kest_soundpack_name_is_safe(filename)) return false;
    auto names_a_file_in = [filename](const char* folder) {
        const size_t length = strlen(folder);
        // The second test refuses the bare folder: "soundpack/" has 10 bytes, and index 10 is then
        // the terminator. Reading that index is valid because the comparison before it has matched
        // all 10 bytes. The slash in the folder matters as well, since it keeps
        // "soundpack_overrides/x" from matching "soundpack/".
        return strncmp(filename, folder, length) == 0 && filename[length] != 0;
    };
    const bool downloaded = names_a_file_in("soundpack/");
    if (!downloaded && !names_a_file_in("soundpack_overrides/")) return false;
    // The development copy of the downloaded soundpack comes first, as for sounds.
    if (downloaded && second_root_set_) {
        out.append(second_root_.c_str()).append("/").append(filename);
        if (!out.overflowed() && kest_file_exists(out.text())) return true;
        // The buffer still holds the path below the second root, and the code that follows
        // appends. Without clearing, the two paths would run together.
        out.clear();
    }
    if (root_set_) out.append(root_.c_str()).append("/");
    out.append(filename);
    return true;
}

bool kest_soundpack::music_try_hard_start(soundpack_music_channel& channel, const char* filename,
                                          kest_text_buffer& error) {
    kest_string_buffer path;
    // An empty name skips the checks and reaches the channel as an empty path, as in a soft start
    // whose file is missing.
    if (*filename) {
        // The server names the file itself; it still never leaves the soundpack folders.
        if (!hard_start_path(path, filename)) {
            kest_soundpack_log_refused("music_try_hard_start", "file name", filename);
            error.append("refusing file name outside the soundpack");
            return false;
        }
        // hard_start_path() also returns true when its result did not fit, so the length is
        // checked here, before an incomplete path can reach the channel.
        if (path.overflowed()) {
            error.append("file name too long");
            return false;
        }
    }
    return channel.create_and_start_new_playout_object(true, path.text(), music_all_suspended_, error);
}

bool kest_soundpack::music_try_suspend_all_channels() {
    // Set before looking for channels, so it holds even when there are none and false is returned:
    // a playout started on a channel created later still begins suspended.
    music_all_suspended_ = true;
    std::vector<soundpack_music_channel*> channels = channels_of(music_channels_);
    if (channels.empty()) {
        if (debug_level > 0)
            debug_printf("kest_soundpack::music_try_suspend_all_channels() failed, no channels found.\n");
        return false;
    }
    for (soundpack_music_channel* channel : channels) {
        channel->soft_suspend_all();
        if (debug_level > 0)
            debug_printf("kest_soundpack::music_try_suspend_all_channels() suspended channel '%s'.\n",
                         channel->name().c_str());
    }
    return music_all_suspended_;
}

bool kest_soundpack::music_try_resume_all_channels() {
    // Cleared first and whatever channels exist, so later starts and resume messages take effect
    // again. Both ways out return false, so the result does not tell a caller whether a channel
    // was resumed.
    music_all_suspended_ = false;
    std::vector<soundpack_music_channel*> channels = channels_of(music_channels_);
    if (channels.empty()) {
        if (debug_level > 0) debug_printf("kest_soundpack::music_try_resume_all_channels() failed, no channels found.\n");
        return false;
    }
    for (soundpack_music_channel* channel : channels) {
        channel->soft_unsuspend_current();
        if (debug_level > 0)
            debug_printf("kest_soundpack::music_try_resume_all_channels() resumed channel '%s'.\n",
                         channel->name().c_str());
    }
    return music_all_suspended_;
}

void kest_soundpack::delete_all_music_channels() {
    for (soundpack_music_channel* channel : channels_of(music_channels_)) {
        // The key is read from the channel's own name, so the entry must be removed while the
        // channel still exists.
        music_channels_.remove(channel->name().c_str());
        delete channel;
    }
}
