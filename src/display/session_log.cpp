/*
 * Text collects in line_ as coloured pieces and goes to the file one finished line at a time:
 * add_text() cuts at line feeds, end_line() formats the line and write() sends it. A null file_
 * means the log is stopped; since a failed write closes the file, file_ is tested again after a
 * call that may write. fail() and give_up() leave their message in failure_ for tick() to hand
 * out.
 */
#include "display/session_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "display/ansi_palette.h"
#include "display/log_export.h"

namespace {

// end must be in lower case, since only text's characters are folded. The cast keeps tolower()
// defined for bytes above 127, which a UTF-8 path can hold.
bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    text.remove_prefix(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i) {
        if (tolower(static_cast<unsigned char>(text[i])) != end[i]) return false;
    }
    return true;
}

}  // namespace

kest_session_log::format kest_session_log::format_for_path(std::string_view path) {
    return ends_with_ignoring_case(path, ".html") || ends_with_ignoring_case(path, ".htm") ? format::html
                                                                                            : format::plain;
}

kest_session_log::kest_session_log(const kest_wall_clock& clock) : clock_(clock) {}

kest_session_log::~kest_session_log() { stop(); }

// stop() comes first because ending the earlier log still needs its own file_ and format_.
// failure_ is cleared after it, so trouble in closing that log is not reported as the new one's.
bool kest_session_log::start(const std::string& path, format how, std::string* error) {
    stop();
    failure_.clear();
    FILE* file = fopen(path.c_str(), "ab");
    if (!file) {
        if (error) *error = "Cannot open the session log " + path + ": " + strerror(errno) + ".";
        return false;
    }
    file_ = file;
    path_ = path;
    format_ = how;
    struct stat info {};
    // fstat() asks about the open file, not the path, so file_replaced() later compares with the
    // file really being written.
    if (fstat(fileno(file_), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    // A page head that cannot be written does not make start() return false; fail() closes the
    // file and the next tick() reports it.
    if (format_ == format::html && !kest_write_html_head(file_, static_cast<time_t>(clock_.now_s())))
        fail(strerror(errno));
    return true;
}

void kest_session_log::stop() {
    if (!file_) return;
    if (line_open_) end_line();
    if (format_ == format::html && file_) kest_write_html_tail(file_);
    if (file_) fclose(file_);
    file_ = nullptr;
    line_.clear();
    line_open_ = false;
}

void kest_session_log::add_text(std::string_view text, int32_t code, int32_t flags) {
    if (!file_) return;
    const char* css_class = format_ == format::html ? kest_html_class_for(code, flags) : "";
    while (!text.empty() && file_) {
        size_t line_feed = text.find('\n');
        std::string_view part = text.substr(0, line_feed);
        if (!line_open_) {
            line_open_ = true;
            line_started_s_ = clock_.now_s();
        }
        if (!part.empty()) {
            // The classes are compared as pointers, not as text; equal names at different
            // addresses would only start another span. The pointers are kept until the line ends,
            // so the strings must live that long.
            if (line_.empty() || line_.back().css_class != css_class) line_.push_back({{}, css_class});
            for (char c : part) {
                if (c != '\r') line_.back().text += c;
            }
        }
        // What follows the last line feed stays in line_: "ab\ncd" writes "ab" and leaves "cd"
        // open for the next call.
        if (line_feed == std::string_view::npos) break;
        end_line();
        text.remove_prefix(line_feed + 1);
    }
}

void kest_session_log::add_unshown_line(std::string_view line) {
    if (!file_) return;
    // A shown line that is still unfinished is ended first, as the display ends it.
    if (line_open_) end_line();
    add_text(line, KEST_ANSI_WHITE, KEST_ANSI_FLAGS_NONE);
    add_text("\n", KEST_ANSI_WHITE, KEST_ANSI_FLAGS_NONE);
}

void kest_session_log::add_scrollback(const kest_render_list& list) {
    for (const kest_render_list_entry& entry : list) add_text(entry.text, entry.code, entry.flags);
}

void kest_session_log::end_line() {
    std::string out;
    if (timestamps_) {
        std::string stamp = "[" + kest_format_hms(line_started_s_) + "] ";
        out += format_ == format::html ? "<span class=\"dwhite\">" + stamp + "</span>" : stamp;
    }
    for (const piece& p : line_) {
        if (format_ == format::html)
            out += std::string("<span class=\"") + p.css_class + "\">" + kest_html_escaped(p.text) + "</span>";
        else
            out += p.text;
    }
    out += '\n';
    line_.clear();
    line_open_ = false;
    write(out);
}

void kest_session_log::write(std::string_view bytes) {
    if (!file_) return;
    if (fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(strerror(errno));
}

void kest_session_log::fail(const std::string& why) {
    give_up("Session log stopped: cannot write " + path_ + ": " + why + ".");
}

// Closes the file without writing more (what is still buffered may be lost); the next tick reports why.
void kest_session_log::give_up(const std::string& message) {
    failure_ = message;
    fclose(file_);
    file_ = nullptr;
    line_.clear();
    line_open_ = false;
}

bool kest_session_log::file_replaced() const {
    struct stat info {};
    // Any failure of stat() counts as replaced, not only a missing file.
    if (stat(path_.c_str(), &info) != 0) return true;
    return static_cast<uint64_t>(info.st_dev) != device_ || static_cast<uint64_t>(info.st_ino) != inode_;
}

bool kest_session_log::tick(std::string* error) {
    if (file_) {
        if (fflush(file_) != 0) {
            fail(strerror(errno));
        } else if (file_replaced()) {
            give_up("Session log stopped: " + path_ + " was removed.");
        }
    }
    // Tested outside the block above because a write may have failed between ticks, when file_ is
    // already null.
    if (failure_.empty()) return true;
    if (error) *error = failure_;
    failure_.clear();
    return false;
}
