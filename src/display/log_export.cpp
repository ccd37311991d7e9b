/*
 * Writes a render list as an HTML page or as plain text. When times are given, both writers go
 * through for_each_line_piece(), which splits runs at line feeds so that a stamp can stand before
 * a line; otherwise a run is written whole. In HTML the text is escaped and wrapped in a span
 * whose class comes from class_names, the table the head's style sheet is written from, so the two
 * agree.
 */
#include "display/log_export.h"

#include <string>
#include <string_view>

#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "core/wall_clock.h"
#include "display/ansi_palette.h"

namespace {

// Class names in palette row order, padded to the width the style sheet lines up at.
const char* const class_names[KEST_PAL_DEFAULT_DIM] = {
    "dwhite", "white", "bwhite", "dred", "red", "bred", "dyellow", "yellow", "byellow",
    "dgreen", "green", "bgreen", "dcyan", "cyan", "bcyan", "dblue", "blue", "bblue",
    "dpurple", "purple", "bpurple",
};

bool put(FILE* file, const char* text) { return fputs(text, file) >= 0; }

// Items of size 1 make fwrite return the byte count; empty text compares 0 with 0 and counts as
// written.
bool put_bytes(FILE* file, std::string_view text) { return fwrite(text.data(), 1, text.size(), file) == text.size(); }

// Walks the list's text a line at a time, telling where a line starts: each
// piece ends at a line feed (included) or at the end of a run.
template <class Piece>
void for_each_line_piece(const kest_render_list& list, Piece piece) {
    // Both variables outlive a single run, since a line may be spread over several runs of
    // different colour.
    int64_t line = 0;
    bool line_start = true;
    for (const kest_render_list_entry& entry : list) {
        std::string_view text = entry.text;
        while (!text.empty()) {
            size_t line_feed = text.find('\n');
            size_t length = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
            // A piece that continues a line gets -1. The runs "ab" and "c\nd" give "ab" with 0,
            // "c\n" with -1 and "d" with 1.
            piece(entry, text.substr(0, length), line_start ? line : -1);
            line_start = line_feed != std::string_view::npos;
            if (line_start) ++line;
            text.remove_prefix(length);
        }
    }
}

// "[HH:MM:SS] " for the line, or nothing when its time is unknown.
std::string stamp_for(const kest_line_times& times, int64_t line) {
    int64_t seconds = times(line);
    return seconds < 0 ? std::string() : "[" + kest_format_hms(seconds) + "] ";
}

}  // namespace

// "<" ">" and "&" become entities; every other byte, line feeds included, is kept.
std::string kest_html_escaped(std::string_view text) {
    std::string out;
    // The spare 16 bytes leave room for a few entities before the string has to grow.
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

const char* kest_html_class_for(int32_t code, int32_t flags) {
    int32_t first = kest_ansi_family_first_row(code);
    if (first < 0) {
        if (debug_level >= 1) debug_printf("error in render_get_html_color() - bad color '%d'?\n", code);
        return "bogus";
    }
    // The family's first row plus the offset for the flags picks the name: first row 3 with offset
    // 1 gives "red".
    return class_names[first + kest_ansi_family_offset(flags)];
}

bool kest_write_html_head(FILE* file, time_t when) {
    bool ok = put(file, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n");
    kest_string_buffer line;
    line.append("<html>\n<head>\n<title>Ormhold Logfile - ").append_ctime(when).append("</title>\n");
    // The write stands before "&& ok", so it is tried even after an earlier failure, while ok
    // stays false once a write has failed. The writers below keep to the same order.
    ok = put(file, line.text()) && ok;
    ok = put(file, "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n") && ok;
    ok = put(file, "<style type=\"text/css\">\n") && ok;
    ok = put(file, "body     {background-color:#000000}\n") && ok;
    const kest_ansi_palette& palette = kest_ansi_palette::get(KEST_PALETTE_DEFAULT);
    for (int32_t row = 0; row < KEST_PAL_DEFAULT_DIM; ++row) {
        // ".name" padded to nine columns, then the colour as #rrggbb.
        ok = fprintf(file, ".%-8s{color:#%06x}\n", class_names[row], palette.entry(row)) >= 0 && ok;
    }
    ok = put(file, "</style>\n") && ok;
    ok = put(file, "</head>\n") && ok;
    ok = put(file, "<body><pre><tt>\n") && ok;
    return ok;
}

bool kest_write_html_tail(FILE* file) { return put(file, "\n</tt></pre></body>\n</html>\n"); }

bool kest_write_html_log(FILE* file, const kest_render_list& list, time_t when, const kest_line_times& times) {
    bool ok = kest_write_html_head(file, when);
    // A default-constructed function tests as false, so a caller that gives no times gets the
    // branch with one span per run.
    if (times) {
        // ok is captured by reference, so a failed write inside the callback still reaches the
        // return value.
        for_each_line_piece(list, [&](const kest_render_list_entry& entry, std::string_view piece, int64_t line) {
            // The stamp stays empty for a piece that continues a line and for a line of unknown
            // time; then no "dwhite" span is written.
            std::string stamp = line >= 0 ? stamp_for(times, line) : std::string();
            if (!stamp.empty()) ok = put_bytes(file, "<span class=\"dwhite\">" + stamp + "</span>") && ok;
            // The class is looked up again for each piece, so a run with an unknown code that
            // holds several lines is logged once per piece.
            ok = fprintf(file, "<span class=\"%s\">", kest_html_class_for(entry.code, entry.flags)) >= 0 && ok;
            ok = put_bytes(file, kest_html_escaped(piece)) && ok;
            ok = put(file, "</span>") && ok;
        });
        // The tail is written first and ok looked at afterwards, so the page gets its closing tags
        // even when part of the text failed.
        return kest_write_html_tail(file) && ok;
    }
    for (const kest_render_list_entry& entry : list) {
        ok = fprintf(file, "<span class=\"%s\">", kest_html_class_for(entry.code, entry.flags)) >= 0 && ok;
        std::string text = kest_html_escaped(entry.text);
        ok = fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
        ok = put(file, "</span>") && ok;
    }
    return kest_write_html_tail(file) && ok;
}

bool kest_write_plain_log(FILE* file, const kest_render_list& list, const kest_line_times& times) {
    bool ok = true;
    if (times) {
        for_each_line_piece(list, [&](const kest_render_list_entry&, std::string_view piece, int64_t line) {
            // For an unknown time the stamp is empty, and writing nothing succeeds, so the line
            // simply starts with its text.
            if (line >= 0) ok = put_bytes(file, stamp_for(times, line)) && ok;
            ok = put_bytes(file, piece) && ok;
        });
        return ok;
    }
    for (const kest_render_list_entry& entry : list) {
        ok = fwrite(entry.text.data(), 1, entry.text.size(), file) == entry.text.size() && ok;
    }
    return ok;
}
