// Opening web addresses in the player's browser: the Online Info and Maps
// menus, the logo, and links clicked in the text displays.
//
// Only http://, https:// and ftp:// addresses are opened (an address without
// "://" gets http:// in front); anything else, and any address with blanks or
// control bytes, is refused. The browser is started with the address as one
// argument, never through a shell: by the desktop's opener (xdg-open on the
// PATH) when there is one, else by the toolkit's own browser launch. An
// opener that starts but then reports failure (non-zero exit status) gives
// the same notice as a browser that could not be started.
#pragma once

#include "core/string_buffer.h"

// The game's web host and help server (port 8080). Defaults here, overridable
// with ORMHOLD_WEB_HOST and ORMHOLD_HELP_HOST.
const char* kest_web_host();
const char* kest_help_host();

// The full address for host ("" for none), an optional port (0 for none) and a path with query.
void kest_make_web_address(kest_text_buffer& out, const char* host, int port, const char* path);

// Completes and checks an address: false (and out empty) when it may not be opened.
bool kest_browser_address(const char* address, kest_text_buffer& out);

// Starts the browser at once: true when the toolkit accepted the address.
// Reports "kest_http_fork() - '<address>'." first (info).
bool kest_http_fork(const char* address);

// kest_http_fork; on failure queues the "can't open your browser" notice with the address.
bool open_web_link(const char* address);

// For callers inside toolkit events (a link click, a menu item, the logo):
// remembers the address (at most 1023 characters) and the notice to show
// once the browser started (null for none); the main window's next tick
// opens it once. A second call before that tick replaces the first.
void open_url(const char* address, const char* success_notice = nullptr);
// Takes the remembered address, if any, and its notice: true once per open_url.
bool take_pending_url(kest_text_buffer& out, kest_text_buffer* success_notice = nullptr);

// The one place the browser is started; tests put a recorder here.
using kest_browser_launcher = bool (*)(const char* address);
void set_browser_launcher(kest_browser_launcher launcher);
