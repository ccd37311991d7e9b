// The soundpack front end over a real tree of Ogg files: which file a name
// finds, what it refuses, how many copies play, and the exact samples the
// mixer then plays.
#include <gtest/gtest.h>

#include "audio/ogg_decoder.h"
#include "audio/sound_effect.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"

using namespace audio_test;

namespace {

struct soundpack_fixture : ::testing::Test {
    scratch_dir root;
    running_mixer m;
    kest_soundpack pack{m.mixer};
    log_capture log;

    soundpack_fixture() {
        debug_level = 3;
        pack.set_paths(root.path().c_str(), nullptr);
    }
    ~soundpack_fixture() override { m.mixer.release_all_objects(); }

    fs::path normal(const std::string& name) { return root / ("soundpack/" + name + ".ogg"); }
    fs::path override_file(const std::string& name) { return root / ("soundpack_overrides/" + name + ".ogg"); }
    bool logged(const std::string& text) { return log.text().find(text) != std::string::npos; }
};

}  // namespace

TEST_F(soundpack_fixture, PlaysTheDecodedSoundWithItsEdgeFadesExactly) {
    write_tone(normal("fx/chime"), 2, 44100, 2000, 700);
    ASSERT_TRUE(pack.try_play_sound("fx/chime"));
    EXPECT_TRUE(logged("kest_soundpack::try_play_sound() - queueing 2 channel, 2000 samples audio buffer for "
                       "'fx/chime'"));

    // What should come out: the file decoded, then faded in and out over 5 ms (220 frames).
    kest_oggdec_buffer reference;
    ASSERT_EQ(reference.decode_from_file(normal("fx/chime").c_str(), 10000000), 0);
    kest_audio_sample_buffer* expected = reference.buffer();
    expected->fade_in(5);
    expected->fade_out(5);

    // Alone in the mixer, each sample passes its compression (samples above 16384 are flattened).
    std::vector<int16_t> out = m.mix(2100);
    for (int64_t i = 0; i < 2000 * 2; ++i) ASSERT_EQ(out[i], kest_audio_compress_sum(expected->samples()[i])) << i;
    for (int64_t i = 2000 * 2; i < 2100 * 2; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST_F(soundpack_fixture, AtMostThreeCopiesOfOneSoundPlayAtOnce) {
    write_tone(normal("door"), 1, 44100, 1000);
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_FALSE(pack.try_play_sound("door"));
    EXPECT_TRUE(logged("kest_soundpack::try_play_sound() - too many simultaneous playouts of 'door'"));

    // Another sound is not held back by them.
    write_tone(normal("bell"), 1, 44100, 1000);
    EXPECT_TRUE(pack.try_play_sound("bell"));

    // Half-way through the three still play; once they have finished a new copy may start,
    // even though no other object registered in between.
    m.mix(500);
    EXPECT_FALSE(pack.try_play_sound("door"));
    m.mix(600);
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_TRUE(pack.try_play_sound("door"));
    EXPECT_FALSE(pack.try_play_sound("door"));
}

TEST_F(soundpack_fixture, FindsTheOverrideThenTheDevelopmentCopyThenTheNormalFile) {
    scratch_dir development;
    pack.set_paths(root.path().c_str(), development.path().c_str());
    // Each place holds the sound with its own channel count or length, so the choice shows.
    write_tone(normal("a"), 1, 44100, 1000);
    write_tone(development / "soundpack/a.ogg", 1, 44100, 1500);
    write_tone(override_file("a"), 2, 44100, 1200);
    write_tone(normal("b"), 1, 44100, 1000);
    write_tone(development / "soundpack/b.ogg", 2, 44100, 1500);
    write_tone(normal("c"), 2, 44100, 900);

    struct row {
        const char* name;
        fs::path file;
        int64_t frames;
        const char* found;
    } rows[] = {
        {"a", override_file("a"), 1200, "kest_soundpack::try_construct_valid_path() - found custom file '"},
        {"b", development / "soundpack/b.ogg", 1500, "kest_soundpack::try_construct_valid_path() - found SVN file '"},
        {"c", normal("c"), 900, "kest_soundpack::try_construct_valid_path() - found file '"},
    };
    for (const row& r : rows) {
        kest_sound_effect* effect = pack.get_sound_data(r.name);
        ASSERT_NE(effect, nullptr) << r.name;
        EXPECT_EQ(effect->path(), r.file.string());
        EXPECT_EQ(effect->buffer()->frames(), r.frames);

        kest_string_buffer path;
        EXPECT_TRUE(pack.try_construct_valid_path(path, r.name));
        EXPECT_STREQ(path.text(), r.file.c_str());
        EXPECT_TRUE(logged(std::string(r.found) + r.file.string() + "'.")) << r.name;
    }
    EXPECT_TRUE(logged("kest_soundpack::file_load_to_memory() - got custom sound '" + override_file("a").string()));
    EXPECT_TRUE(logged("kest_soundpack::file_load_to_memory() - got SVN sound '"));
    EXPECT_TRUE(logged("kest_soundpack::file_load_to_memory() - got default sound '" + normal("c").string()));

    // A sound found nowhere: false with the normal file's path.
    kest_string_buffer path;
    EXPECT_FALSE(pack.try_construct_valid_path(path, "music/none"));
    EXPECT_STREQ(path.text(), normal("music/none").c_str());
}

TEST_F(soundpack_fixture, TheFirstWordNamesTheSoundAndMutingPlaysNothing) {
    write_tone(normal("door"), 1, 44100, 1000);
    EXPECT_TRUE(pack.try_play_sound("door open"));
    EXPECT_TRUE(pack.try_play_sound("door\tslam"));
    m.mix(1100);

    pack.mute_on();
    EXPECT_FALSE(pack.try_play_sound("door"));
    std::vector<int16_t> out = m.mix(100);
    EXPECT_EQ(out, std::vector<int16_t>(200, 0));
    pack.mute_off();
    EXPECT_TRUE(pack.try_play_sound("door"));
}

TEST_F(soundpack_fixture, UnusableFilesAreRefusedAndTriedAgainLater) {
    write_tone(normal("slow"), 1, 22050, 1000);
    write_tone(normal("wide"), 3, 44100, 1000);
    write_tone(normal("long"), 2, 44100, 441001);  // one frame past ten seconds of stereo
    struct row {
        const char* name;
        const char* message;
    } rows[] = {
        {"slow", "had unusable sample rate 22050."},
        {"wide", "had unusable channel count 3."},
        {"long", "exceeds available decode space."},
        {"missing", "kest_soundpack::file_load_to_memory() - unable to open default soundpack file '"},
    };
    for (const row& r : rows) {
        EXPECT_FALSE(pack.try_play_sound(r.name)) << r.name;
        EXPECT_TRUE(logged(r.message)) << r.name << "\n" << log.text();
    }
    EXPECT_TRUE(logged("kest_soundpack::file_load_to_memory() - failed to decode default soundpack file '" +
                       normal("slow").string() + "'."));

    // The updater delivers usable files later: the next request finds them.
    write_tone(normal("slow"), 1, 44100, 1000);
    write_tone(normal("missing"), 1, 44100, 1000);
    EXPECT_TRUE(pack.try_play_sound("slow"));
    EXPECT_TRUE(pack.try_play_sound("missing"));
}

// A file that fails is decoded once, not at every request, until a new file
// takes its place (the updater renames each download into place).
TEST_F(soundpack_fixture, AFileThatFailedIsNotDecodedAgainUntilItIsReplaced) {
    write_tone(normal("slow"), 1, 22050, 1000);
    const std::string decoded_and_refused = "had unusable sample rate 22050.";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pack.try_play_sound("slow"));
    EXPECT_EQ(count_of(log.text(), decoded_and_refused), 1u) << log.text();

    auto replace = [&](int32_t rate, int64_t frames) {
        write_tone(root / "download.tmp", 1, rate, frames);
        fs::rename(root / "download.tmp", normal("slow"));
    };
    replace(22050, 1200);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pack.try_play_sound("slow"));
    EXPECT_EQ(count_of(log.text(), decoded_and_refused), 2u) << "the new file is tried, once";
    replace(44100, 1000);
    EXPECT_TRUE(pack.try_play_sound("slow"));

    // A broken override is passed over for the normal file, and not decoded again either.
    write_tone(override_file("bell"), 3, 44100, 500);
    write_tone(normal("bell"), 1, 44100, 1000);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pack.try_play_sound("bell"));
    EXPECT_EQ(count_of(log.text(), "had unusable channel count 3."), 1u);
}

TEST_F(soundpack_fixture, ExactlyTenSecondsOfStereoIsStillAnEffect) {
    write_tone(normal("ten"), 2, 44100, 441000);
    EXPECT_TRUE(pack.try_play_sound("ten"));
}

TEST_F(soundpack_fixture, NamesThatWouldLeaveTheSoundpackAreNeverOpened) {
    // A valid sound sits where each escape would lead.
    write_tone(root / "secret.ogg", 1, 44100, 1000);
    fs::create_directories(root / "soundpack/x");
    fs::create_directories(root / "soundpack_overrides");
    const std::string absolute = (root / "secret").string();
    const char* refused[] = {absolute.c_str(), "../secret", "x/../../secret", "..", "a\\..\\..\\secret",
                             "bad\x01name", "bad\x7fname", "/"};
    for (const char* name : refused) {
        EXPECT_FALSE(pack.try_play_sound(name)) << name;
        EXPECT_EQ(pack.get_sound_data(name), nullptr) << name;
        kest_string_buffer path;
        EXPECT_FALSE(pack.try_construct_valid_path(path, name)) << name;
        EXPECT_STREQ(path.text(), "") << name;
    }
    EXPECT_FALSE(logged("soundpack file")) << "nothing was opened:\n" << log.text();
    EXPECT_TRUE(logged("Warning in kest_soundpack::get_sound_data(), refusing sound name '../secret'."));
    EXPECT_TRUE(logged("refusing sound name 'bad?name'."));
    EXPECT_TRUE(logged("Warning in kest_soundpack::try_construct_valid_path(), refusing sound name '..'."));

    // Dots that are not a ".." part are ordinary names.
    for (const char* name : {"a..b", "..a", "a/.hidden", "./ok"}) EXPECT_TRUE(kest_soundpack_name_is_safe(name)) << name;
}

TEST(Soundpack, WithoutARootEveryRequestFails) {
    log_capture log;
    running_mixer m;
    kest_soundpack pack(m.mixer);
    EXPECT_FALSE(pack.try_play_sound("door"));
    EXPECT_NE(log.text().find("Error in kest_soundpack::try_play_sound() - no soundpack path set yet."),
              std::string::npos);
}
