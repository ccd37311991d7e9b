// The scrollback line limit shared by every text control and ANSI display:
// how many text lines (each ended by a line feed) they keep before dropping
// the oldest. Set from the scrollback_lines setting; read as text arrives,
// so a change applies to the next text added. Safe from any thread.
#pragma once

#include <cstdint>

inline constexpr int64_t kest_default_scrollback_lines = 500000;

// Values below 1 count as 1.
void kest_textctrl_set_line_limit(int64_t lines);
int64_t kest_textctrl_line_limit();
