// Writers of the saved logs. Both write the render list as it is; the caller
// flushes the pending run first. Files are expected open in binary mode, so
// every line ends with a single line feed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "display/render_list.h"

// The arrival time (seconds since 1970) of the list's text line n, 0 being
// its first kept line; -1 when unknown. Given to a writer, each line starts
// with its time, "[HH:MM:SS] ".
using kest_line_times = std::function<int64_t(int64_t line)>;

// HTML 4.01 page, one span per run with a class named after its colour family
// ("red", "bred", "dred", ...; "bogus" for an unknown code). The style sheet
// always carries the default palette. when is the time shown in the title.
// Returns false when a write failed.
// With times, a run that holds several lines is written as one span per line,
// each time in a span of class "dwhite" of its own.
bool kest_write_html_log(FILE* file, const kest_render_list& list, time_t when, const kest_line_times& times = {});

// The text of every run, unchanged, with no markup (but the times when given).
bool kest_write_plain_log(FILE* file, const kest_render_list& list, const kest_line_times& times = {});

// The saved page's parts before and after the text, which the session log
// writes around the lines it adds as they arrive. Both return false when a write failed.
bool kest_write_html_head(FILE* file, time_t when);
bool kest_write_html_tail(FILE* file);
// "<" ">" and "&" as entities; every other byte kept.
std::string kest_html_escaped(std::string_view text);

// The span class of a run, or "bogus" (and a logged error) for an unknown code.
const char* kest_html_class_for(int32_t code, int32_t flags);
