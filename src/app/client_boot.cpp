/*
 * Brings the process up in one pass of small steps that client_boot calls in a fixed order. The
 * steps pass nothing to each other; they communicate through process-wide state such as the
 * working directory, the configuration singletons and wxTheApp. A step either returns or ends the
 * process through boot_exit_failure, so a later step can rely on the fatal ones before it. The
 * window comes last because it draws on the configuration.
 */
#include "app/client_boot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>

#include "app/command_line.h"
#include "app/embedded_images.h"
#include "app/gl_probe_process.h"
#include "app/main_window.h"
#include "app/main_window_geometry.h"
#include "app/screen_reader_mode.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"
#include "net/tls_context.h"
#include "rpc/builtin_keys.h"

namespace {

// Ends the process during start-up, before the toolkit's loop runs.
[[noreturn]] void boot_exit_failure() {
    // _exit runs no exit handlers and flushes no stdio buffers, so without this a reason printed
    // to a pipe or file would be lost.
    fflush(stdout);
    _exit(1);
}

void move_into_config_directory() {
    kest_string_buffer reason;
    // The debug log is not open yet at this step, so the reason goes to stdout.
    if (kest_client_cd_to_config_directory(client_config_directory_name, reason)) return;
    printf("Sorry, unable to set up or get access to the configuration/data directory.\n");
    printf("Reason:  %s\n", reason.text());
    boot_exit_failure();
}

void open_debug_log() { debug_log_open("zclient_log.txt"); }

void load_system_config() {
    // A failed load is not fatal: start-up goes on with whatever values the configuration object
    // holds.
    if (client_system_config().load_system_config_file("ormhold.cfg")) return;
    printf("Unable to load initial config.  Starting from scratch.\n");
}

void activate_character_config() {
    ZConfig::instance().setup_default_config(client_system_config().curr_config.c_str());
}

void build_tls_context() {
    if (init_ssl()) return;
    if (debug_level >= 1) debug_printf("Boot failed, SSL startup is broken.\n");
    boot_exit_failure();
}

void register_png_handler() {
    // The handler list takes ownership of the new handler; the lookup keeps a second one from
    // being added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

void read_command_line() {
    wxApp* app = wxTheApp;
    int argc = app->argc;
    // Copied out at once: utf8_str() may only point into the temporary string's own conversion.
    std::vector<std::string> utf8;
    // Filled only once utf8 is complete: growing that vector moves its strings, which would leave
    // earlier pointers dangling.
    std::vector<const char*> argv;
    for (int i = 0; i < argc; ++i) utf8.push_back(app->argv[i].utf8_string());
    for (const std::string& arg : utf8) argv.push_back(arg.c_str());
    parse_command_line(argc, argv.data());
}

void delete_bootname_file() {
    kest_string_buffer path;
    path.append(kest_client_config_directory()).append("/bootname.txt");
    unlink(path.text());  // a missing file is fine
}

void start_main_loop() {
    if (server_main_startup(0, nullptr)) return;
    if (debug_level >= 1) debug_printf("Unable to start main server loop.  Exiting.\n");
    boot_exit_failure();
}

void create_main_window() {
    kest_mw_opening_geometry at = kest_mw_opening_geometry_for(984, 728);
    auto* frame = new kest_mw("Ormhold", at.rect.GetPosition(), at.rect.GetSize());
    // The frame already has its normal rectangle, which is what it returns to when un-maximized.
    if (at.maximized) frame->Maximize();
    frame->Show();
    wxTheApp->SetTopWindow(frame);
}

}  // namespace

void client_boot() {
    move_into_config_directory();
    open_debug_log();
    load_system_config();
    if (debug_level >= 2) debug_printf("--------------------------- BOOT START --------------------------\n");
    build_tls_context();
    kest_open_builtin_keys_ahead();  // ready by the time the first connection needs them
    register_png_handler();
    start_gl_probe();
    decode_embedded_images();
    // Has to precede the window, whose audio object reads the sound and music switches from
    // ZConfig while it is constructed.
    activate_character_config();
    read_command_line();
    decide_screen_reader_mode();
    delete_bootname_file();
    start_main_loop();
    // Next: apply the active configuration's theme.
    create_main_window();
}
