// The session's channel messages and "group" tags on the real main window.
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"
#include "app/speech_route.h"
#include "display/channel_window.h"
#include "panels/group_display.h"

// Each message starts a new line in its tab and in "(all)"; the text keeps its
// tilde colours and is only ever shown, never run. Copying into the main
// display is the session's own decision (packet_handlers.cpp).
void kest_mw_session::channel_send(const std::string& channel, const std::string& message) {
    if (kest_speech_route* speech = mw_.speech()) speech->channel_message(channel, message);
    kest_channel_window* window = mw_.channel_window.get();
    if (!window) return;
    window->clear_new_text_flags();
    window->display_tilde_text(channel.c_str(), "\n", 1);
    window->display_tilde_text(channel.c_str(), message.data(), static_cast<int32_t>(message.size()));
    window->repaint_new_text();
}

void kest_mw_session::clear_group_display() {
    if (kest_speech_route* speech = mw_.speech()) speech->group({});
    if (!mw_.group_display) return;
    mw_.group_display->clear_members();
    mw_.main_display->place_corner_panels();
}

void kest_mw_session::update_group_members(const char* lines) {
    kest_group_display* group = mw_.group_display;
    if (!group) return;
    bool height_changed = group->update_members(lines);
    if (kest_speech_route* speech = mw_.speech()) speech->group(group->members().members());
    if (group->GetParent() == mw_.main_display) {
        mw_.main_display->place_corner_panels();
    } else if (height_changed || group->IsShown() == group->members().empty()) {
        mw_.layout_dirty = true;
    }
}
