// The panel operations before their panels join the client: each one logs
// what it was given at debug level 2, so a session can be followed in the log.
#include <cstdarg>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "session/session_window.h"

namespace {

// The attribute lets the compiler check each call: argument 2 is the format, and the values start
// at argument 3.
void note(const char* operation, const char* format, ...) __attribute__((format(printf, 2, 3)));

void note(const char* operation, const char* format, ...) {
    // Below level 2 nothing is formatted, but the callers' arguments are still evaluated, such as
    // the lists that set_terrain_colors() builds.
    if (debug_level < 2) return;
    kest_string_buffer line;
    va_list args;
    va_start(args, format);
    // The arguments go into a buffer first, so that name and values reach the log in a single
    // debug_printf() call.
    line.append_vprintf(format, args);
    va_end(args);
    debug_printf("session panels: %s(%s)\n", operation, line.text());
}

// Joins the values in decimal with commas: {255, 16} gives "255,16", and an empty list gives an
// empty string. The colour 0xff0000 therefore shows up as 16711680.
std::string numbers(const std::vector<uint32_t>& values) {
    std::string out;
    for (uint32_t v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

}  // namespace

// Operations without arguments pass an empty string through "%s", so their log line ends in "()".
void kest_session_panels::reset_hint_buttons() { note("reset_hint_buttons", "%s", ""); }
void kest_session_panels::show_disconnected_hints() { note("show_disconnected_hints", "%s", ""); }
void kest_session_panels::clear_hints() { note("clear_hints", "%s", ""); }

void kest_session_panels::setup_hint_button(int32_t number, const std::string& label, const std::string& action,
                                            const std::string& tooltip) {
    // The word before setup_button tells this line from that of the function-key buttons, which
    // log the same four values.
    note("hint setup_button", "%d, '%s', '%s', '%s'", number, label.c_str(), action.c_str(), tooltip.c_str());
}

// A bool passed through the ellipsis becomes an int, so "%d" prints 0 or 1.
void kest_session_panels::enable_fkey_buttons(bool on) { note("enable_fkey_buttons", "%d", on); }

void kest_session_panels::setup_fkey_button(int32_t number, const std::string& label, const std::string& action,
                                            const std::string& tooltip) {
    note("fkey setup_button", "%d, '%s', '%s', '%s'", number, label.c_str(), action.c_str(), tooltip.c_str());
}

void kest_session_panels::enable_direction_buttons(bool on) { note("direction enable_all", "%d", on); }
// The mask is logged in hex so that its bits can be read off: 0x5 means bits 0 and 2 are set.
void kest_session_panels::set_exits(int32_t mask) { note("direction set_exits", "0x%x", mask); }
void kest_session_panels::clear_group_display() { note("clear_group_display", "%s", ""); }
void kest_session_panels::update_group_members(const char* lines) { note("group update_members", "'%s'", lines); }
void kest_session_panels::apply_automap_visibility() { note("apply_automap_visibility", "%s", ""); }
void kest_session_panels::reset_automap() { note("reset_automap", "%s", ""); }

void kest_session_panels::queue_map_data(const char* data, int32_t length) {
    // Only the length is logged. The data is not read here, so it needs no terminating zero.
    note("automap queue_socket_data", "%d bytes", length);
}

void kest_session_panels::set_automap_exits(int32_t mask) { note("automap set_exits", "0x%x", mask); }
void kest_session_panels::show_area_name(const char* name) { note("automap area_name", "'%s'", name); }
void kest_session_panels::show_walk_fail(int32_t direction) { note("automap walk_fail", "%d", direction); }
void kest_session_panels::set_combat(bool in_combat) { note("automap combat", "%d", in_combat); }

void kest_session_panels::set_terrain_colors(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
                                             const std::vector<uint32_t>& third, const std::vector<uint32_t>& fourth) {
    // The strings that numbers() returns live until the end of this statement, so the c_str()
    // pointers stay valid while note() formats them.
    note("automap terrain colours", "%s / %s / %s / %s", numbers(base).c_str(), numbers(second).c_str(),
         numbers(third).c_str(), numbers(fourth).c_str());
}

void kest_session_panels::create_popup_window(const std::string& name, const std::string& display_name, int32_t width,
                                              int32_t height, const std::string& command, const std::string& options) {
    note("popup create_window", "'%s', '%s', %d, %d, '%s', '%s'", name.c_str(), display_name.c_str(), width, height,
         command.c_str(), options.c_str());
}

void kest_session_panels::destroy_all_popups() { note("popup destroy_all", "%s", ""); }

void kest_session_panels::channel_send(const std::string& channel, const std::string& message) {
    // The message is logged as received, with its tilde colour codes still in it.
    note("channel window", "'%s', '%s'", channel.c_str(), message.c_str());
}

// The log says try_play_sound, which is the name to search for.
void kest_session_panels::play_sound(const std::string& name) { note("try_play_sound", "'%s'", name.c_str()); }

bool kest_session_panels::music_operation(const std::string& channel, int32_t op, int32_t fadein, int32_t fadeout,
                                          int32_t loop, const std::string& filename, std::string*) {
    note("music", "'%s', op %d, fadein %d, fadeout %d, loop %d, '%s'", channel.c_str(), op, fadein, fadeout, loop,
         filename.c_str());
    // False would mean that the music was refused, so this default reports success and leaves the
    // caller's reason string unchanged.
    return true;
}

void kest_session_panels::stop_all_audio() { note("stop_all_audio", "%s", ""); }
