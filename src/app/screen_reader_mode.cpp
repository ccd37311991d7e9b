/*
 * Decides whether screen reader mode is on and keeps the answer in one flag that
 * screen_reader_mode() hands out. Three sources are joined: the configuration switch, the command
 * line and a question to the desktop over D-Bus. The flag reads false until
 * decide_screen_reader_mode() has run, so that call has to come before anything that asks.
 */
#include "app/screen_reader_mode.h"

#include <cstdlib>
#include <string>

#include <gio/gio.h>
#include <sys/stat.h>

#include "app/command_line.h"
#include "config/system_config.h"
#include "core/debug_log.h"

namespace {

bool mode_on = false;
constexpr int bus_timeout_ms = 1000;

// Asking for the session bus without an address would let GLib start one
// (dbus-launch): a client that only wants to know must not do that.
bool session_bus_known() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    // With XDG_RUNTIME_DIR=/run/user/1000 the path tried is /run/user/1000/bus; an ordinary file
    // of that name does not count.
    struct stat info;
    return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

bool desktop_screen_reader_running() {
    if (!session_bus_known()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (debug_level >= 2) debug_printf("No session bus to ask for a screen reader: %s\n", error->message);
        g_clear_error(&error);
        return false;
    }
    // A reply of any type other than (v) also comes back as null with error set, so the unpacking
    // below can rely on its shape.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "ScreenReaderEnabled"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, bus_timeout_ms, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        if (debug_level >= 2) debug_printf("No accessibility bus to ask for a screen reader: %s\n", error->message);
        g_clear_error(&error);
        return false;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // g_variant_get_boolean() accepts only a boolean, hence the type test first; a property of
    // another type means no.
    bool running = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return running;
}

void decide_screen_reader_mode() {
    // The desktop is asked last: when the switch or the command line already decides, start-up
    // does not wait for the bus.
    mode_on = client_system_config().screen_reader_support != 0 || command_line_screen_reader ||
              desktop_screen_reader_running();
    if (mode_on && debug_level >= 2) debug_printf("Screen reader mode is on.\n");
}

bool screen_reader_mode() { return mode_on; }
