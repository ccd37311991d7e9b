/*
 * Keeps one atomic line limit for the whole process and raises values below 1 to 1.
 */
#include "display/line_limit.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int64_t> line_limit{kest_default_scrollback_lines};
}  // namespace

void kest_textctrl_set_line_limit(int64_t lines) { line_limit = std::max<int64_t>(lines, 1); }
int64_t kest_textctrl_line_limit() { return line_limit; }
