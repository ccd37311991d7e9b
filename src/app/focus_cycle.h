// Where F6 moves the keyboard focus in screen reader mode: from the command
// line to the game text's review view, on to the selected channel tab's text
// when the channel window is shown, and back to the command line. From
// anywhere else (a button, a panel) it goes to the command line.
#pragma once

enum class kest_focus_stop { command_line, game_text, channel_text, elsewhere };

kest_focus_stop kest_next_focus_stop(kest_focus_stop now, bool channel_text_shown);
