// The session's status-panel operations on the main window: the vital bars,
// the status bar and the sky bar.
#include "app/main_window.h"
#include "app/session_window_mw.h"
#include "app/speech_route.h"
#include "config/zconfig.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"

void kest_mw_session::reset_status_bar() {
    // The setting is read afresh at each reset, so a change to the sky bar option since the last
    // reset is taken into account.
    if (mw_.status_bar) mw_.status_bar->reset_status_bar(ZConfig::instance().get_sky_bar() != 0);
}

void kest_mw_session::reset_status_display() {
    if (mw_.status_display) mw_.status_display->reset_status_display();
}

// At login: each panel shown as the configuration says.
void kest_mw_session::show_status_panels_from_config() {
    const ZConfig& config = ZConfig::instance();
    // The three settings are stored as numbers, and any non-zero value switches its bar on.
    mw_.set_vital_bars(config.get_hpbar_enable() != 0, config.get_exp_display() != 0,
                       config.get_enemy_hpbar_enable() != 0);
    // The bars share one display, which is shown if at least one of them is enabled. With only the
    // experience bar on, the call above passes false, true, false and this one passes true; with
    // all three off the display is hidden.
    mw_.show_vital_display(config.get_hpbar_enable() || config.get_exp_display() || config.get_enemy_hpbar_enable());
    mw_.show_sky_bar(config.get_sky_bar() != 0);
    mw_.show_status_bar(config.get_status_bar() != 0);
}

void kest_mw_session::set_ping(int32_t milliseconds) {
    if (mw_.status_bar) mw_.status_bar->set_ping(milliseconds);
}

void kest_mw_session::set_sky_and_time(const std::string& printed_time, int32_t outdoors, int32_t sky_visible,
                                       int32_t overcast, int32_t sky_value_4, int32_t minute_of_day) {
    // Speech is served first and does not depend on the panel, so the sky key has an answer even
    // without a status bar. It is not given sky_value_4, which goes to the status bar alone. Each
    // of the three flags counts as true for any non-zero number.
    if (kest_speech_route* speech = mw_.speech())
        speech->sky(printed_time, outdoors != 0, sky_visible != 0, overcast != 0, minute_of_day);
    if (mw_.status_bar)
        mw_.status_bar->set_sky_and_time(printed_time, outdoors != 0, sky_visible != 0, overcast != 0, sky_value_4,
                                         minute_of_day);
}

void kest_mw_session::set_vitals(int32_t hp, int32_t max_hp, int32_t mana, int32_t max_mana, int32_t move,
                                 int32_t max_move) {
    // The speech route both stores the values for the vitals key and hands them to the speech
    // policy, whether or not a status display exists.
    if (kest_speech_route* speech = mw_.speech()) speech->vitals(hp, max_hp, mana, max_mana, move, max_move);
    if (mw_.status_display) mw_.status_display->set_vitals(hp, max_hp, mana, max_mana, move, max_move);
}

void kest_mw_session::set_exp_values(const std::vector<uint32_t>& progress) {
    if (mw_.status_display) mw_.status_display->set_exp_values(progress);
}

void kest_mw_session::set_enemy(const std::string& name, int32_t hp_percent) {
    // On the speech side this just updates the stored answer of the enemy key; it does not pass
    // through the speech policy.
    if (kest_speech_route* speech = mw_.speech()) speech->enemy(name, hp_percent);
    if (mw_.status_display) mw_.status_display->set_enemy(name, hp_percent);
}

void kest_mw_session::clear_enemy() {
    // Both receivers must be cleared together, or the enemy key would go on naming an enemy the
    // panel no longer shows.
    if (kest_speech_route* speech = mw_.speech()) speech->clear_enemy();
    if (mw_.status_display) mw_.status_display->clear_enemy();
}

void kest_mw_session::set_status_icons(int32_t icon_1, int32_t icon_2, int32_t icon_3, int32_t icon_4,
                                       int32_t icon_5) {
    // The order of the arguments fixes each icon's index, from icon_1 at 0 to icon_5 at 4. An
    // icon_count below five would not compile, and a larger one would leave the extra flags at 0.
    const int32_t flags[kest_status_bar_model::icon_count] = {icon_1, icon_2, icon_3, icon_4, icon_5};
    if (mw_.status_bar) mw_.status_bar->set_status_icons(flags);
}
