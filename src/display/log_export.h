// Writers of the saved logs. Both write the render list as it is; the caller
// flushes the pending run first. Files are expected open in binary mode, so
// every line ends with a single line feed.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "display/render_list.h"

// HTML 4.01 page, one span per run with a class named after its colour family
// ("red", "bred", "dred", ...; "bogus" for an unknown code). The style sheet
// always carries the default palette. when is the time shown in the title.
// Returns false when a write failed.
bool kest_write_html_log(FILE* file, const kest_render_list& list, time_t when);

// The text of every run, unchanged, with no markup.
bool kest_write_plain_log(FILE* file, const kest_render_list& list);

// The saved page's parts before and after the text, which the session log
// writes around the lines it adds as they arrive. Both return false when a write failed.
bool kest_write_html_head(FILE* file, time_t when);
bool kest_write_html_tail(FILE* file);
// "<" ">" and "&" as entities; every other byte kept.
std::string kest_html_escaped(std::string_view text);

// The span class of a run, or "bogus" (and a logged error) for an unknown code.
const char* kest_html_class_for(int32_t code, int32_t flags);
