// The client's main window with real audio output (a PulseAudio null sink):
// output starts with the window, a finished sound is let go by the per-second
// clean-up the window hands the main loop, the Preferences switches mute effects and
// stop and start output, the disconnected display stops what plays without
// silencing what comes later, and a start that fails switches sound off in
// the configuration. Music channels follow the Enable Music switch, also
// across output stopping and starting again, and the disconnect ends them.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/menu.h>

#include "app/audio_mw.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"
#include "audio/file_playout.h"
#include "audio/music_fade.h"
#include "audio/music_channel.h"
#include "audio/portaudio_driver.h"
#include "audio/sample_buffer.h"
#include "audio/sound_effect.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"
#include "pulse_null_sink.h"
#include "support/log_capture.h"
#include "support/wx_test_init.h"

using namespace audio_test;
using namespace std::chrono_literals;

namespace {

void choose(kest_mw* mw, const char* label) {
    wxMenuBar* bar = mw->menu_bar();
    int id = bar->FindMenuItem("&Preferences", label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    ASSERT_TRUE(bar->IsEnabled(id)) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mw);
    mw->ProcessWindowEvent(event);
}

bool checked(kest_mw* mw, const char* label) {
    return mw->menu_bar()->IsChecked(mw->menu_bar()->FindMenuItem("&Preferences", label));
}

template <typename check_fn>
bool pump_until(check_fn check, int seconds) {
    for (int i = 0; i < seconds * 5 && !check(); ++i) wx_test_pump(200);
    return check();
}

}  // namespace

TEST(sound_switch, output_follows_the_window_and_the_preferences) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    scratch_dir home;
    setenv("APPDATA", home.path().c_str(), 1);
    kest_string_buffer reason;
    ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
    client_system_config().load_system_config_file("ormhold.cfg");  // none yet: the defaults, saved here

    auto sink = std::make_unique<pulse_null_sink>(home / "pulse");
    ASSERT_TRUE(sink->ready()) << sink->server_log();
    for (const auto& [name, value] : sink->environment()) setenv(name.c_str(), value.c_str(), 1);
    sink->start_capture();

    log_capture log;
    debug_level = 2;
    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    ZConfig& config = ZConfig::instance();
    ASSERT_EQ(config.get_system_audio_enable(), 1);
    ASSERT_EQ(config.get_system_music_enable(), 1);
    auto* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    kest_mw_audio* audio = mw->audio();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(kest_audio_output_enabled()) << "started with the window";
    EXPECT_FALSE(audio->soundpack().muted());
    EXPECT_TRUE(checked(mw, "Enable Sounds"));

    // A sound plays; once it has finished, the window's per-second clean-up
    // lets it go. (After the disconnected display of the window's first
    // connection attempt, which lets every sound go.)
    ASSERT_TRUE(pump_until([&] { return log.text().find("kest_mw::show_disconnected()") != std::string::npos; }, 60));
    write_tone(home / "Ormhold/soundpack/fx/blip.ogg", 1, 44100, 2205, 440);
    kest_sound_effect* blip = audio->soundpack().get_sound_data("fx/blip");
    ASSERT_NE(blip, nullptr);
    audio->play_sound("fx/blip");
    EXPECT_EQ(blip->buffer()->reference_count(), 2) << "the effect's and the playing copy's";
    EXPECT_TRUE(pump_until([&] { return blip->buffer()->reference_count() == 1; }, 60));

    // Sound off: effects are muted, output keeps running for the music.
    choose(mw, "Enable Sounds");
    EXPECT_EQ(config.get_system_audio_enable(), 0);
    EXPECT_FALSE(checked(mw, "Enable Sounds"));
    EXPECT_TRUE(audio->soundpack().muted());
    EXPECT_TRUE(kest_audio_output_enabled());
    // Music off as well: output stops. Sound on again: it starts.
    choose(mw, "Enable Music");
    EXPECT_FALSE(kest_audio_output_enabled());
    choose(mw, "Enable Sounds");
    EXPECT_TRUE(kest_audio_output_enabled());
    EXPECT_FALSE(audio->soundpack().muted());
    EXPECT_TRUE(checked(mw, "Enable Sounds"));

    // The sound card goes away: turning sound on again cannot start output, so it stays off.
    choose(mw, "Enable Sounds");
    EXPECT_FALSE(kest_audio_output_enabled());
    sink.reset();
    choose(mw, "Enable Sounds");
    EXPECT_FALSE(kest_audio_output_enabled());
    EXPECT_EQ(config.get_system_audio_enable(), 0);
    EXPECT_FALSE(checked(mw, "Enable Sounds"));
    EXPECT_NE(read_whole_file(home / "Ormhold/ormhold.cfg").find("<system_audio_enable>0</system_audio_enable>"),
              std::string::npos);

    mw->Destroy();
    wx_test_pump(100);
}

TEST(sound_switch, music_follows_the_music_switch) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    scratch_dir home;
    setenv("APPDATA", home.path().c_str(), 1);
    kest_string_buffer reason;
    ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
    client_system_config().load_system_config_file("ormhold.cfg");
    write_tone(home / "Ormhold/soundpack/music/theme.ogg", 2, 44100, 44100, 440);

    pulse_null_sink sink(home / "pulse");
    ASSERT_TRUE(sink.ready()) << sink.server_log();
    for (const auto& [name, value] : sink.environment()) setenv(name.c_str(), value.c_str(), 1);

    log_capture log;
    debug_level = 2;
    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    auto* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    kest_mw_audio* audio = mw->audio();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(kest_audio_output_enabled());
    // The window's first connection attempt goes nowhere; its disconnected
    // display (which stops all music) comes before the music starts here.
    ASSERT_TRUE(pump_until([&] { return log.text().find("kest_mw::show_disconnected()") != std::string::npos; }, 60));

    // What the session hands over for the server's music messages.
    auto music = [&](kest_music_op op, const char* file = "") {
        std::string why;
        EXPECT_TRUE(audio->music_operation({"bg", static_cast<int32_t>(op), 200, 200, 1, file}, &why)) << why;
    };
    music(kest_music_op::channel_create);
    music(kest_music_op::soft_start_playout, "music/theme");
    soundpack_music_channel* channel = audio->soundpack().music_channel("bg");
    ASSERT_NE(channel, nullptr);
    kest_file_playout_object* playout = channel->current();
    ASSERT_NE(playout, nullptr);
    // Playing: the fade-in runs out (200 ms of output; the limit only bounds a failing run).
    EXPECT_TRUE(pump_until([&] { return playout->level() == kest_music_level_full; }, 60));

    // Music off: it fades out and stays suspended; on: it plays again.
    choose(mw, "Enable Music");
    EXPECT_FALSE(checked(mw, "Enable Music"));
    EXPECT_TRUE(pump_until([&] { return playout->suspended(); }, 60));
    choose(mw, "Enable Music");
    EXPECT_FALSE(playout->suspended());
    EXPECT_TRUE(pump_until([&] { return playout->level() == kest_music_level_full; }, 60));

    // Sound off and music off stop output, which lets the playout go; music on
    // starts output again and the same playout with it.
    choose(mw, "Enable Sounds");
    choose(mw, "Enable Music");
    EXPECT_FALSE(kest_audio_output_enabled());
    EXPECT_FALSE(playout->started());
    choose(mw, "Enable Music");
    EXPECT_TRUE(kest_audio_output_enabled());
    EXPECT_EQ(channel->current(), playout);
    EXPECT_TRUE(playout->started());
    EXPECT_TRUE(pump_until([&] { return playout->level() == kest_music_level_full; }, 60));

    // The disconnected display ends the connection's channels with their
    // music, so the next connection creates its channels again without a complaint.
    audio->stop_all();
    EXPECT_EQ(audio->soundpack().music_channel("bg"), nullptr);
    EXPECT_EQ(audio->soundpack().music_channel_count(), 0);
    music(kest_music_op::channel_create);
    music(kest_music_op::soft_start_playout, "music/theme");
    ASSERT_NE(audio->soundpack().music_channel("bg"), nullptr);
    EXPECT_NE(audio->soundpack().music_channel("bg")->current(), nullptr);

    mw->Destroy();
    wx_test_pump(100);
}
