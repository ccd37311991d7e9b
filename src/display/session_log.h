// kest_session_log: writes the game text to a file line by line as it
// arrives, as plain text or as an HTML page whose spans carry the saved log's
// colour classes. It runs until stopped, whatever happens to the connection.
//
// A line is written when its line feed arrives (an unfinished last line when
// the log stops); the file is flushed on each tick. The first failed write,
// a failed flush, or the file vanishing from its path stops the log, and the
// next tick reports it once. Nothing here touches the scrollback.
//
// Only text that was shown reaches the log (and lines the player's rules hid,
// through add_unshown_line), so hidden input such as a password, which the
// client never echoes, is never written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/wall_clock.h"
#include "display/ansi_display_model.h"
#include "display/render_list.h"

class kest_session_log : public kest_text_observer {
public:
    enum class format { plain, html };
    // HTML for a name ending in ".htm" or ".html" (any case), else plain text.
    static format format_for_path(std::string_view path);

    explicit kest_session_log(const kest_wall_clock& clock = kest_system_wall_clock());
    ~kest_session_log();
    kest_session_log(const kest_session_log&) = delete;
    kest_session_log& operator=(const kest_session_log&) = delete;

    // Opens the file for appending (an HTML log starts a new page) and stops
    // any log already running. False with the reason in *error when it cannot be opened.
    bool start(const std::string& path, format how, std::string* error);
    // Writes an unfinished last line and the HTML page's end, then closes.
    void stop();
    bool active() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // While on, each line starts with the time its first byte arrived, "[HH:MM:SS] ".
    void set_timestamps(bool on) { timestamps_ = on; }

    // Text as it was shown, in the colour of an ANSI code and flags (see
    // kest_html_class_for); carriage returns are dropped.
    void add_text(std::string_view text, int32_t code, int32_t flags);
    void text_shown(std::string_view text, int32_t code, int32_t flags) override { add_text(text, code, flags); }
    // A line that was not shown (hidden by a player's rule), in the default colour; no line feed.
    void add_unshown_line(std::string_view line);
    // What the scrollback already holds, written before the text that follows.
    void add_scrollback(const kest_render_list& list);

    // Flushes the file. After a failure, closes the log and returns false with
    // the message for the player in *error; later ticks return true.
    bool tick(std::string* error);

private:
    struct piece {
        std::string text;
        const char* css_class;
    };
    void end_line();
    void write(std::string_view bytes);
    void fail(const std::string& why);
    void give_up(const std::string& message);
    bool file_replaced() const;

    const kest_wall_clock& clock_;
    FILE* file_ = nullptr;
    std::string path_;
    format format_ = format::plain;
    bool timestamps_ = false;
    uint64_t device_ = 0, inode_ = 0;  // the file as opened, to notice it removed or replaced

    std::vector<piece> line_;  // the unfinished line, by colour
    bool line_open_ = false;
    int64_t line_started_s_ = 0;

    std::string failure_;  // why the log stopped, until a tick reports it
};
