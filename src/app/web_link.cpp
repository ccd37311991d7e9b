/*
 * Checks web addresses, opens them in the player's browser and reports failures in the main
 * window. An address can be opened at once through open_web_link or left by open_url in a single
 * pending slot, which take_pending_url empties on a later tick. kest_http_fork lets an address
 * through to the launcher only after kest_browser_address has accepted and completed it. Starting
 * the opener is not the end of it: a watcher object waits for its exit status and queues the
 * failure notice if that is not zero.
 */
#include "app/web_link.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include "app/main_window.h"
#include "app/main_window_notices.h"
#include "core/debug_log.h"
#include "core/notify.h"

namespace {

constexpr int32_t url_capacity = 1023;

void queue_browser_notice(const char* address) {
    kest_string_buffer notice;
    notice.append("\n\nSorry, but I can't seem to open your browser.\n").append(address).append("\n\n");
    queue_main_window_notice(notice.text());
}

// Watches a started opener: a non-zero exit status means it found no browser.
class opener_process : public wxProcess {
public:
    // The address is copied because the opener runs on after the caller's buffer may be gone.
    explicit opener_process(const char* address) : address_(address) {}
    void OnTerminate(int, int status) override {
        if (status != 0) {
            if (debug_level >= 1)
                debug_printf("Warning in kest_http_fork() - the browser opener ended with status %d.\n", status);
            queue_browser_notice(address_.c_str());
        }
        // After a successful start nobody else holds this object, so it must have been created
        // with new and frees itself here, as its last act.
        delete this;
    }

private:
    std::string address_;
};

bool launch_browser(const char* address) {
    // The desktop's opener with the address as its one argument, else the toolkit's launch.
    // The toolkit's own error box stays away: the client reports a failure with its notice.
    wxLogNull quiet;
    wxString path;
    wxString opener;
    if (wxGetEnv("PATH", &path) && wxFindFileInPath(&opener, path, "xdg-open")) {
        wxScopedCharBuffer program = opener.utf8_str();
        // The arguments go to the program as an array, with no shell to interpret characters such
        // as & or ; in the address. The list must end with a null pointer.
        const char* argv[] = {program.data(), address, nullptr};
        auto* watcher = new opener_process(address);
        // A positive result is the process id and means just that the opener started; whether it
        // found a browser is known later, in OnTerminate.
        if (wxExecute(argv, wxEXEC_ASYNC, watcher) > 0) return true;
        // With no process started, OnTerminate will not come to free the watcher, so it is freed
        // here.
        delete watcher;
        return false;
    }
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

// A replaceable function pointer, so another launcher can be put in place of the real browser; it
// is never null.
kest_browser_launcher launcher = launch_browser;
bool url_open_pending = false;
// One slot, not a queue: a second open_url before the first is taken replaces both the address and
// its success notice.
char url_to_open[url_capacity + 1];
kest_string_buffer url_success_notice;

const char* setting(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

bool starts_with_no_case(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// "javascript:...", "file:/etc/passwd", "mailto:..." name a scheme without "//";
// "example.org:8080/x" is a host with its port.
bool has_other_scheme(const char* address) {
    // Only the first colon matters. If a character that cannot be in a scheme name comes before
    // it, such as the slash in "host/a:b", the colon belongs to a path and no scheme is reported.
    const char* colon = strchr(address, ':');
    if (!colon || colon == address) return false;
    for (const char* p = address; p < colon; ++p) {
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '+' && *p != '-' && *p != '.') return false;
    }
    // A digit after the colon marks a port, so "host:8080" passes; anything else, including
    // nothing at all, makes the part before it a scheme.
    return !isdigit(static_cast<unsigned char>(colon[1]));
}

}  // namespace

const char* kest_web_host() { return setting("ORMHOLD_WEB_HOST", "www.ormhold.com"); }
const char* kest_help_host() { return setting("ORMHOLD_HELP_HOST", "help.ormhold.com"); }

void kest_make_web_address(kest_text_buffer& out, const char* host, int port, const char* path) {
    out.clear();
    out.append("http://").append(host);
    // A port of 0 or less is left out, so HTTP's default applies. No slash is added before the
    // path, so the caller has to include it.
    if (port > 0) out.append(':').append_int(port);
    out.append(path);
}

// Writes the full address to out and returns true if it may be opened. On false, out may be empty
// or partly filled and must not be used.
bool kest_browser_address(const char* address, kest_text_buffer& out) {
    out.clear();
    if (!address || !*address) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
        // A blank or control byte could split the address into several arguments for the opener.
        if (*p <= ' ' || *p == 127) return false;
    }
    if (strstr(address, "://")) {
        if (!starts_with_no_case(address, "http://") && !starts_with_no_case(address, "https://") &&
            !starts_with_no_case(address, "ftp://")) {
            return false;
        }
    } else if (has_other_scheme(address)) {
        return false;
    } else {
        out.append("http://");
    }
    out.append(address);
    // An address that did not fit is refused rather than opened cut short.
    return !out.overflowed();
}

bool kest_http_fork(const char* address) {
    kest_string_buffer report;
    report.append("kest_http_fork() - '").append(address).append("'.");
    library_code_notify(report.text(), KEST_NOTIFY_INFO, KEST_AREA_CORE);
    kest_string_buffer full;
    if (!kest_browser_address(address, full)) {
        if (debug_level >= 1) debug_printf("Warning in kest_http_fork() - refusing to open '%s'.\n", address ? address : "(null)");
        return false;
    }
    // The launcher gets the completed address, not the caller's text. The result says whether the
    // launch began.
    return launcher(full.text());
}

// Reports the failures known at once, a refused address or a launch that did not start. An opener
// that fails later is reported by its watcher, so the player gets one notice either way.
bool open_web_link(const char* address) {
    if (kest_http_fork(address)) return true;
    queue_browser_notice(address ? address : "(null)");
    return false;
}

void open_url(const char* address, const char* success_notice) {
    if (!address) return;
    // strncpy writes no terminator when the address fills all 1023 characters, so the line after
    // it sets one. Longer addresses are cut to that length.
    strncpy(url_to_open, address, url_capacity);
    url_to_open[url_capacity] = '\0';
    url_success_notice.assign(success_notice ? success_notice : "");
    if (debug_level >= 2) debug_printf("open_url() - '%s'.\n", url_to_open);
    url_open_pending = true;
    // The next tick opens it, and a sleeping loop has none due.
    if (kest_mw* window = kest_main_window()) window->wake_loop();
}

// Hands over the pending address once: the flag is cleared first, so the next call returns false
// until open_url is used again. On false the buffers are left untouched.
bool take_pending_url(kest_text_buffer& out, kest_text_buffer* success_notice) {
    if (!url_open_pending) return false;
    url_open_pending = false;
    out.assign(url_to_open);
    if (success_notice) success_notice->assign(url_success_notice.text());
    return true;
}

void set_browser_launcher(kest_browser_launcher new_launcher) {
    // Passing null restores the real launcher.
    launcher = new_launcher ? new_launcher : launch_browser;
}
