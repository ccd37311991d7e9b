// The text of the disconnected display: the reason and how to log in again,
// in its colours, then a refresh of the main display. Written both by the
// game session and, with no session attached, by the command line, into
// anything with the main window's notice writers.
#pragma once

template <class NoticeWindow>
void write_disconnected_text(NoticeWindow& window, const char* reason) {
    window.set_ansi_codes(0, 55);
    window.write_notice_text("\n");
    window.write_notice_text("\n");
    window.write_notice_text(reason);
    window.write_notice_text("\n");
    window.write_notice_text("\n");
    window.write_notice_text("To log in again, type '");
    window.set_ansi_codes(1, 51);
    window.write_notice_text("connect");
    window.set_ansi_codes(0, 55);
    window.write_notice_text("' or use the ");
    window.set_ansi_codes(1, 51);
    window.write_notice_text("File / Connect");
    window.set_ansi_codes(0, 55);
    window.write_notice_text(" menu option.\n");
    window.write_notice_text("\n");
    window.refresh_main_display();
}
