// The soundpack's music channels over a real tree of Ogg files: every
// operation of the server's music message, the channel's list and current
// playout after each, the music switch, the limits, and that no decoder
// thread outlives its channel.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_fade.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "core/debug_log.h"
#include "support/log_capture.h"

using namespace audio_test;
using namespace std::chrono_literals;
using op = kest_music_op;

namespace {

// Threads of this process named after the playout decoder (the name is cut to 15 characters).
int decoder_threads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "kest_file_playo") ++count;
    }
    closedir(tasks);
    return count;
}

template <typename check_fn>
bool wait_until(check_fn check) {
    for (int i = 0; i < 6000 && !check(); ++i) std::this_thread::sleep_for(10ms);
    return check();
}

struct music_fixture : ::testing::Test {
    scratch_dir root;
    running_mixer m;
    std::unique_ptr<kest_soundpack> pack = std::make_unique<kest_soundpack>(m.mixer);
    log_capture log;

    music_fixture() {
        debug_level = 1;
        pack->set_paths(root.path().c_str(), nullptr);
        write_tone(root / "soundpack/music/a.ogg", 2, 44100, 22050, 440);
        write_tone(root / "soundpack/music/b.ogg", 2, 44100, 22050, 330);
    }
    ~music_fixture() override {
        pack.reset();
        m.mixer.release_all_objects();
    }

    std::string path_of(const char* name) { return (root / "soundpack/music" / (std::string(name) + ".ogg")).string(); }

    // Runs one message; "" when it succeeded, else the reason.
    std::string run(op o, const char* channel, const char* file = "", int32_t fadein = 0, int32_t fadeout = 0,
                    int32_t loop = 0) {
        return run_value(static_cast<int32_t>(o), channel, file, fadein, fadeout, loop);
    }
    std::string run_value(int32_t o, const char* channel, const char* file = "", int32_t fadein = 0,
                          int32_t fadeout = 0, int32_t loop = 0) {
        kest_string_buffer error;
        bool ok = pack->control_music_playout({channel, o, fadein, fadeout, loop, file}, error);
        EXPECT_EQ(ok, error.text()[0] == 0) << "a failure names its reason, a success none: " << error.text();
        return ok ? "" : error.text();
    }
    soundpack_music_channel* channel(const char* name = "bg") { return pack->music_channel(name); }
    // Mixes frames the way the sound card would, once the decoder thread has
    // put the current playout's music in its ring; true when anything was heard.
    bool heard(unsigned long frames) {
        soundpack_music_channel* bg = channel();
        if (kest_file_playout_object* p = bg ? bg->current() : nullptr) {
            EXPECT_TRUE(wait_until([p] { return p->ring_fill() > 0 || p->finished(); }));
        }
        for (int16_t v : m.mix(frames))
            if (v != 0) return true;
        return false;
    }
};

}  // namespace

TEST_F(music_fixture, ChannelOperationsKeepTheListAndCurrentPlayout) {
    struct step {
        const char* what;
        int32_t op;
        const char* channel;
        const char* file;
        int32_t fadein, fadeout, loop;
        const char* error;    // "" for success
        size_t playouts;      // on "bg" afterwards
        const char* current;  // file of the current playout, "" for none
    } steps[] = {
        {"create", 1, "bg", "", 100, 100, 1, "", 0, ""},
        {"create twice", 1, "bg", "", 0, 0, 0, "channel 'bg' already exists", 0, ""},
        {"unknown operation", 7, "bg", "", 0, 0, 0, "operation 7 currently unimplemented", 0, ""},
        {"INVALID", 0, "bg", "", 0, 0, 0, "operation 0 currently unimplemented", 0, ""},
        {"unknown channel", 7, "nope", "", 0, 0, 0, "channel 'nope' does not exist", 0, ""},
        {"no channel", 10, "", "music/a", 0, 0, 0, "arg 'channel' is required for all operations", 0, ""},
        {"soft start", 10, "bg", "music/a", 0, 0, 0, "", 1, "a"},
        {"soft start of the same file resumes it", 10, "bg", "music/a", 0, 0, 0, "", 1, "a"},
        {"soft start of another: the old fades out", 10, "bg", "music/b", 0, 0, 0, "", 2, "a|b"},
        {"hard start of the first by its file name", 11, "bg", "soundpack/music/a.ogg", 0, 0, 0, "", 1, "a"},
        {"soft start of a missing file only suspends", 10, "bg", "music/none", 0, 0, 0, "", 1, ""},
        {"hard start outside the soundpack", 11, "bg", "../a.ogg", 0, 0, 0,
         "refusing file name outside the soundpack", 1, ""},
        {"hard start of an absolute path", 11, "bg", "/etc/passwd", 0, 0, 0,
         "refusing file name outside the soundpack", 1, ""},
        {"hard start of a missing file", 11, "bg", "soundpack/music/none.ogg", 0, 0, 0, "unable to open file", 0, ""},
        {"hard start", 11, "bg", "soundpack/music/b.ogg", 0, 0, 0, "", 1, "b"},
        {"hard stop", 26, "bg", "", 0, 0, 0, "", 0, ""},
        {"configure without fades", 3, "bg", "", 0, 0, 0, "", 0, ""},
        {"soft start without fade", 10, "bg", "music/a", 0, 0, 0, "", 1, "a"},
        {"soft stop without fade-out stops at once", 25, "bg", "", 0, 0, 0, "", 1, "a"},
        {"a stopped file starts afresh", 10, "bg", "music/a", 0, 0, 0, "", 1, "a"},
        {"delete", 2, "bg", "", 0, 0, 0, "", 0, ""},
        {"deleted channel", 10, "bg", "music/a", 0, 0, 0, "channel 'bg' does not exist", 0, ""},
    };
    kest_file_playout_object* previous = nullptr;
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(run_value(s.op, s.channel, s.file, s.fadein, s.fadeout, s.loop), s.error);
        soundpack_music_channel* bg = channel();
        if (!bg) {
            EXPECT_EQ(s.playouts, 0u);
            continue;
        }
        ASSERT_EQ(bg->playouts().size(), s.playouts);
        std::string current = s.current;
        if (current.find('|') != std::string::npos) {  // "old|new": the list in order, the new one current
            EXPECT_EQ(bg->playouts()[0]->file_path(), path_of(current.substr(0, 1).c_str()));
            current = current.substr(2);
        }
        if (current.empty()) {
            EXPECT_EQ(bg->current(), nullptr);
        } else {
            ASSERT_NE(bg->current(), nullptr);
            EXPECT_EQ(bg->current()->file_path(), path_of(current.c_str()));
            EXPECT_EQ(bg->current(), bg->playouts().back());
        }
        if (std::string(s.what) == "soft start of the same file resumes it") {
            EXPECT_EQ(bg->current(), previous);
        }
        if (std::string(s.what) == "soft stop without fade-out stops at once") {
            EXPECT_TRUE(bg->current()->stopped());
            previous = bg->current();
        }
        if (std::string(s.what) == "a stopped file starts afresh") {
            EXPECT_FALSE(bg->current()->stopped());
            EXPECT_TRUE(heard(100));
        }
        if (bg->current()) previous = bg->current();
    }
    EXPECT_NE(log.text().find("Warning in kest_soundpack::music_try_hard_start(), refusing file name '../a.ogg'."),
              std::string::npos);
}

// A hard start plays only files of the soundpack folders: the player's
// overrides, the downloaded soundpack, or its development copy when the
// second root has the file. Whatever else lies below the root is refused,
// even a file that would play.
TEST_F(music_fixture, AHardStartPlaysOnlyFilesOfTheSoundpackFolders) {
    scratch_dir development;
    pack->set_paths(root.path().c_str(), development.path().c_str());
    write_tone(development / "soundpack/music/dev.ogg", 2, 44100, 4410);
    write_tone(root / "soundpack_overrides/music/own.ogg", 2, 44100, 4410);
    write_tone(root / "ormhold.cfg", 2, 44100, 4410);
    write_tone(root / "char_configs/zed.cfg", 2, 44100, 4410);
    write_tone(root / "soundpack_old/a.ogg", 2, 44100, 4410);
    const char* const refused = "refusing file name outside the soundpack";
    struct row {
        const char* file;
        std::string played;  // the current playout's file afterwards
        const char* error;
    } rows[] = {
        {"soundpack/music/dev.ogg", (development / "soundpack/music/dev.ogg").string(), ""},
        {"soundpack/music/a.ogg", path_of("a"), ""},  // not in the development copy
        {"soundpack_overrides/music/own.ogg", (root / "soundpack_overrides/music/own.ogg").string(), ""},
        {"ormhold.cfg", "", refused},
        {"char_configs/zed.cfg", "", refused},
        {"soundpack_old/a.ogg", "", refused},
        {"soundpack/../ormhold.cfg", "", refused},
        {"soundpack/", "", refused},
        {"soundpack", "", refused},
    };
    ASSERT_EQ(run(op::channel_create, "bg"), "");
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        kest_file_playout_object* before = channel()->current();
        EXPECT_EQ(run(op::hard_start_playout, "bg", r.file), r.error);
        if (r.played.empty()) {
            EXPECT_EQ(channel()->current(), before) << "a refusal changes nothing";
        } else {
            ASSERT_NE(channel()->current(), nullptr);
            EXPECT_EQ(channel()->current()->file_path(), r.played);
        }
    }
    EXPECT_NE(log.text().find("Warning in kest_soundpack::music_try_hard_start(), refusing file name 'ormhold.cfg'."),
              std::string::npos)
        << log.text();
}

TEST_F(music_fixture, ASoftStartFadesTheOldPlayoutOutAndItLeavesOnceSuspended) {
    ASSERT_EQ(run(op::channel_create, "bg", "", 100, 100, 1), "");
    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/a"), "");
    kest_file_playout_object* a = channel()->current();
    EXPECT_TRUE(a->fading_in());
    EXPECT_TRUE(heard(8000));
    EXPECT_FALSE(a->fading_in()) << "100 ms of fade-in are over";

    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/b"), "");
    EXPECT_TRUE(a->fading_out());
    EXPECT_EQ(channel()->playouts().size(), 2u);
    m.mix(5000);  // past the 100 ms fade-out
    EXPECT_TRUE(a->suspended());
    // The next operation takes it out of the list.
    ASSERT_EQ(run(op::soft_unsuspend, "bg"), "");
    ASSERT_EQ(channel()->playouts().size(), 1u);
    EXPECT_EQ(channel()->current()->file_path(), path_of("b"));
}

// The gain of each frame of a fade with this step as the playout applies it:
// rising from silence to full gain, or falling from full to silence, then 0.
static std::vector<int32_t> fade_gains(int64_t step, bool rising, size_t frames) {
    std::vector<int32_t> gains;
    int64_t level = rising ? 0 : kest_music_level_full;
    bool over = false;
    for (size_t i = 0; i < frames; ++i) {
        if (rising) {
            level += step;
            over = over || (level >> 23) >= kest_music_fade_table_size - 1;
            gains.push_back(over ? kest_music_full_gain : kest_music_fade_gain(level));
        } else {
            level -= step;
            over = over || level <= 0 || (level >> 23) == 0;
            gains.push_back(over ? 0 : kest_music_fade_gain(level));
        }
    }
    return gains;
}

// The server's soft start, soft stop, hard start and hard suspend, as the
// sound card's callbacks meet them: the fades sample for sample, and the hard
// switches from the very next frame. (The real-output test only hears them.)
TEST_F(music_fixture, FadesAndHardSwitchesReachTheOutputExactly) {
    write_tone(root / "soundpack/music/steady.ogg", 2, 44100, 44100, 440);
    const std::vector<int16_t> file = decode_stereo(root / "soundpack/music/steady.ogg");
    ASSERT_EQ(file.size(), 2u * 44100);
    // What the mixer writes for frame f of the file at a gain.
    auto played = [&](size_t f, int c, int32_t gain) {
        return kest_audio_compress_sum(kest_music_apply_gain(gain, file[2 * f + c]));
    };
    const int64_t step = kest_music_fade_step(300);  // about 13230 frames
    ASSERT_EQ(run(op::channel_create, "bg", "", 300, 300, 0), "");

    // The decoder thread fills the ring after a start; mixing begins once it
    // holds the frames mixed below, so no frame waits for the decoder.
    auto decoded = [&](int64_t frames) {
        kest_file_playout_object* p = channel()->current();
        return p != nullptr && wait_until([&] { return p->ring_fill() >= 2 * frames; });
    };
    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/steady"), "");
    ASSERT_TRUE(decoded(30000));
    std::vector<int16_t> rise = m.mix(15000);
    std::vector<int32_t> gains = fade_gains(step, true, 15000);
    for (size_t i = 0; i < 15000; ++i)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(rise[2 * i + c], played(i, c, gains[i])) << "rising, frame " << i;
    EXPECT_EQ(rise[0], 0);
    EXPECT_LT(gains[13000], kest_music_full_gain) << "the fade lasts its 300 ms";
    EXPECT_EQ(gains[13300], kest_music_full_gain);

    ASSERT_EQ(run(op::soft_stop, "bg"), "");
    std::vector<int16_t> fall = m.mix(15000);
    gains = fade_gains(step, false, 15000);
    for (size_t i = 0; i < 15000; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(fall[2 * i + c], played(15000 + i, c, gains[i])) << "falling, frame " << i;
    EXPECT_GT(gains[13000], 0) << "the fade lasts its 300 ms";
    EXPECT_EQ(gains[13300], 0);
    EXPECT_TRUE(channel()->current()->stopped());

    // A hard start plays the file at full level from the first frame of the next callback.
    ASSERT_EQ(run(op::hard_start_playout, "bg", "soundpack/music/steady.ogg"), "");
    ASSERT_TRUE(decoded(2000));
    std::vector<int16_t> hard = m.mix(2000);
    for (size_t i = 0; i < 2000; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(hard[2 * i + c], played(i, c, kest_music_full_gain)) << "hard start, frame " << i;

    // A hard suspend is silent from the first frame of the next callback on.
    ASSERT_EQ(run(op::hard_suspend, "bg"), "");
    EXPECT_EQ(m.mix(2000), std::vector<int16_t>(4000, 0));
}

TEST_F(music_fixture, PlayoutsFollowTheMusicSwitch) {
    // Switched off before any channel exists: nothing to suspend, but what starts later is suspended.
    EXPECT_FALSE(pack->music_try_suspend_all_channels());
    EXPECT_TRUE(pack->music_all_suspended());
    ASSERT_EQ(run(op::channel_create, "bg", "", 100, 100, 1), "");
    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/a"), "");
    kest_file_playout_object* a = channel()->current();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->suspended());
    EXPECT_FALSE(heard(4410));
    // A resume from the server does not override the switch.
    ASSERT_EQ(run(op::hard_unsuspend, "bg"), "");
    EXPECT_FALSE(heard(4410));

    // On: the current playout fades in.
    EXPECT_FALSE(pack->music_try_resume_all_channels());
    EXPECT_FALSE(a->suspended());
    EXPECT_TRUE(heard(8000));

    // Off again: it fades out (100 ms) and falls silent, still the channel's current playout.
    EXPECT_TRUE(pack->music_try_suspend_all_channels());
    m.mix(4500);
    EXPECT_TRUE(a->suspended());
    EXPECT_FALSE(heard(4410));

    // With sound off too, output stops and the mixer lets the playout go;
    // switching music on starts output again and the playout with it.
    m.mixer.set_accepting(false);
    m.mixer.release_all_objects();
    EXPECT_FALSE(a->started());
    m.mixer.set_accepting(true);
    pack->music_try_resume_all_channels();
    EXPECT_TRUE(a->started());
    EXPECT_TRUE(heard(8000));
    EXPECT_EQ(channel()->current(), a);
}

// Fades run only while the mixer plays a playout: one that is suspended or
// that the mixer let go of (output stopped) stops or suspends at once, rather
// than waiting for ever in the channel with its thread running.
TEST_F(music_fixture, PlayoutsThatCannotFadeStopOrSuspendAtOnce) {
    ASSERT_EQ(run(op::channel_create, "bg", "", 100, 100, 1), "");
    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/a"), "");
    kest_file_playout_object* a = channel()->current();
    ASSERT_EQ(run(op::soft_suspend, "bg"), "");
    m.mix(5000);
    ASSERT_TRUE(a->suspended());
    ASSERT_EQ(run(op::soft_stop, "bg"), "");
    EXPECT_TRUE(a->stopped());
    // A resume after the stop brings nothing back.
    ASSERT_EQ(run(op::soft_unsuspend, "bg"), "");
    EXPECT_FALSE(heard(4410));

    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/b"), "");
    kest_file_playout_object* b = channel()->current();
    ASSERT_NE(b, a);
    m.mixer.release_all_objects();  // output stopped under it
    ASSERT_FALSE(b->started());
    ASSERT_EQ(run(op::soft_start_playout, "bg", "music/a"), "");
    ASSERT_EQ(channel()->playouts().size(), 1u) << "b suspended at once and left";
    EXPECT_EQ(channel()->current()->file_path(), path_of("a"));
    EXPECT_TRUE(heard(8000));
}

TEST_F(music_fixture, ChannelsAndPlayoutsPerChannelAreCapped) {
    for (int i = 0; i < kest_soundpack_max_music_channels; ++i)
        ASSERT_EQ(run(op::channel_create, ("c" + std::to_string(i)).c_str()), "");
    EXPECT_EQ(run(op::channel_create, "one_more"), "too many music channels (16), 'one_more' not created");
    EXPECT_NE(log.text().find("refusing channel 'one_more'"), std::string::npos);
    // Deleting one makes room.
    ASSERT_EQ(run(op::channel_delete, "c0"), "");
    EXPECT_EQ(run(op::channel_create, "one_more"), "");

    // Soft starts with a long fade-out: every old playout is still fading when the next comes.
    ASSERT_EQ(run(op::configure, "c1", "", 0, 60000, 0), "");
    for (int i = 0; i < soundpack_music_channel::max_playouts; ++i) {
        std::string name = "music/p" + std::to_string(i);
        write_tone(root / ("soundpack/" + name + ".ogg"), 1, 44100, 500);
        ASSERT_EQ(run(op::soft_start_playout, "c1", name.c_str()), "") << i;
    }
    write_tone(root / "soundpack/music/p8.ogg", 1, 44100, 500);
    EXPECT_EQ(run(op::soft_start_playout, "c1", "music/p8"), "channel 'c1' already plays 8 files");
    EXPECT_EQ(pack->music_channel("c1")->playouts().size(), 8u);
    EXPECT_NE(log.text().find("Warning in soundpack_music_channel::create_and_start_new_playout_object(), refusing '" +
                              path_of("p8") + "': channel 'c1' already plays 8 files."),
              std::string::npos)
        << log.text();
    // A hard start suspends them all at once, so they leave and the new one fits.
    EXPECT_EQ(run(op::hard_start_playout, "c1", "soundpack/music/p8.ogg"), "");
    EXPECT_EQ(pack->music_channel("c1")->playouts().size(), 1u);
}

TEST_F(music_fixture, NoDecoderThreadOutlivesItsChannel) {
    ASSERT_EQ(decoder_threads(), 0);
    for (const char* name : {"one", "two"}) {
        ASSERT_EQ(run(op::channel_create, name, "", 0, 5000, 1), "");
        ASSERT_EQ(run(op::soft_start_playout, name, "music/a"), "");
    }
    ASSERT_EQ(run(op::soft_start_playout, "two", "music/b"), "");  // a fades out beside b
    EXPECT_EQ(decoder_threads(), 3);

    // A hard stop ends the channel's threads; the channel stays.
    ASSERT_EQ(run(op::hard_stop, "two"), "");
    EXPECT_TRUE(wait_until([] { return decoder_threads() == 1; }));
    // Deleting a channel while the mixer still holds its playout.
    ASSERT_EQ(run(op::channel_delete, "one"), "");
    EXPECT_TRUE(wait_until([] { return decoder_threads() == 0; }));

    // The end of the connection (or of the program) deletes the channels.
    ASSERT_EQ(run(op::soft_start_playout, "two", "music/b"), "");
    EXPECT_EQ(decoder_threads(), 1);
    pack->delete_all_music_channels();
    m.mixer.release_all_objects();
    // The last release joined the thread. The kernel may list a joined thread
    // for a moment longer, so its entry is waited for.
    EXPECT_TRUE(wait_until([] { return decoder_threads() == 0; }));
    EXPECT_EQ(pack->music_channel_count(), 0);
}
