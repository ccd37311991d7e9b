// The one rule for names that arrive from the server or the network and
// become files below a directory (sound names, music file names, the
// soundpack updater's list names).
#pragma once

// True when name may be joined below a directory without leaving it: not
// null or empty, not absolute ("/..."), no ".." as a whole part between
// slashes, no backslash and no control byte (0..31, 127). Other dots are
// fine ("a..b", "./a", ".hidden"). Callers add their own refusals on top
// (the updater keeps its own bookkeeping files).
bool kest_name_stays_inside(const char* name);
