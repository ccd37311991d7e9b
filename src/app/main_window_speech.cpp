// Screen reader mode's speech on the main window: the speech service opened
// at start-up, the settings of the active character, the window's focus, and
// the keys that read the game (reading_keys.h), which the window sees before
// any of its children so they work from the input line and every other view.
#include <string>

#include <wx/event.h>

#include "app/command_line_editor.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/screen_reader_mode.h"
#include "app/speech_channels.h"
#include "app/speech_route.h"
#include "audio/speechd_output.h"
#include "config/zconfig.h"
#include "core/debug_log.h"

void kest_mw::create_speech() {
    if (!screen_reader_mode()) return;
    std::string error;
    std::unique_ptr<kest_speech_output> output = kest_speechd_output::open(&error);
    if (!output) {
        if (debug_level >= 1)
            debug_printf("Speech is off: the speech service could not be reached (%s).\n", error.c_str());
        queue_notice("Speech is not available: the speech service could not be reached.");
    }
    kest_main_ansi_display* display = main_display;
    speech_ = std::make_unique<kest_speech_route>(std::move(output),
                                                  [display] { return display->open_line(); });
    main_display->add_line_observer(speech_.get());
    apply_speech_settings();
    Bind(wxEVT_CHAR_HOOK, &kest_mw::on_char_hook, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (speech_) speech_->set_focused(event.GetActive());
        event.Skip();
    });
}

void kest_mw::apply_speech_settings() {
    if (!speech_) return;
    const ZConfig& config = ZConfig::instance();
    kest_speech_settings settings;
    settings.game_text = config.get_speech_game_text() != 0;
    settings.channels = config.get_speech_channels() != 0;
    settings.while_unfocused = config.get_speech_unfocused() != 0;
    settings.quiet_channels = kest_quiet_channel_set(config.get_speech_quiet_channels());
    speech_->apply_settings(settings);
}

void kest_mw::begin_quiet_text() {
    ++quiet_depth_;
    if (speech_) speech_->begin_client_text();
}

void kest_mw::end_quiet_text() {
    if (quiet_depth_ > 0) --quiet_depth_;
    if (speech_) speech_->end_client_text();
}

void kest_mw::on_char_hook(wxKeyEvent& event) {
    event.Skip();
    if (!speech_) return;
    if (event.GetKeyCode() == WXK_CONTROL && !event.AltDown() && !event.ShiftDown()) {
        speech_->cancel();
        return;
    }
    if (speech_->reading_key(kest_command_line_input::translate_key(event, false))) event.Skip(false);
}
