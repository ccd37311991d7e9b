// The session log on the main window: started and stopped by //log and the
// File menu, fed by the main display, flushed on each tick.
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/main_display.h"
#include "app/main_window.h"
#include "config/zconfig.h"
#include "display/session_log.h"

// Creates the log on first use. The methods that stop, feed or tick it test the pointer instead,
// so they do nothing until a first start was tried.
kest_session_log& kest_mw::session_log() {
    if (!session_log_) session_log_ = std::make_unique<kest_session_log>();
    return *session_log_;
}

void kest_mw::start_session_log(const std::string& path, bool with_scrollback) {
    kest_session_log& log = session_log();
    std::string error;
    if (!main_display || !log.start(path, kest_session_log::format_for_path(path), &error)) {
        show_notice(error.c_str());
        return;
    }
    log.set_timestamps(ZConfig::instance().get_timestamps());
    if (with_scrollback) {
        // Text still pending must be in the model before it is copied. The observer is attached
        // only afterwards, so the flush does not also send these lines through the attachment made
        // below.
        main_display->flush_pending();
        log.add_scrollback(main_display->model().render_list());
    }
    main_display->set_text_observer(&log);
    show_notice(("Logging the session to " + path + ".").c_str());
}

void kest_mw::stop_session_log() {
    if (!session_log_ || !session_log_->active()) return;
    // Detached before the log stops, so the display no longer feeds it; the path is copied first
    // because the closing notice needs it.
    if (main_display) main_display->set_text_observer(nullptr);
    std::string path = session_log_->path();
    session_log_->stop();
    if (main_display) show_notice(("Session log " + path + " closed.").c_str());
}

void kest_mw::log_unshown_line(std::string_view line) {
    if (session_log_) session_log_->add_unshown_line(line);
}

void kest_mw::tick_session_log() {
    if (!session_log_) return;
    // Read again on each tick, so a changed timestamp setting reaches a running log.
    session_log_->set_timestamps(ZConfig::instance().get_timestamps());
    std::string error;
    if (session_log_->tick(&error)) return;
    // A false tick is a failure: the display stops feeding the log and the player sees the reason.
    if (main_display) main_display->set_text_observer(nullptr);
    show_notice(error.c_str());
}

// Works as a toggle: an active log is closed without opening the dialog.
void kest_mw::menu_log_session() {
    if (session_log_ && session_log_->active()) {
        stop_session_log();
        return;
    }
    wxFileDialog dialog(this, "Log Session to File", "", "", "HTML|*.html|Plain Text|*.txt", wxFD_SAVE,
                        wxDefaultPosition, wxDefaultSize, "logdlg");
    if (dialog.ShowModal() != wxID_OK) return;
    std::string path = dialog.GetPath().utf8_string();
    // The chosen type decides when the name does not.
    if (dialog.GetFilterIndex() == 0 && kest_session_log::format_for_path(path) != kest_session_log::format::html)
        path += ".html";
    int answer = wxMessageBox("Start the log with what the scrollback already holds?", "Log Session to File",
                              wxYES_NO | wxICON_QUESTION, this);
    start_session_log(path, answer == wxYES);
}
