// What the toolkit reads from the environment when it opens the display.
//
// GTK checks OpenGL support of the display's visuals as it opens it, which
// loads the whole OpenGL driver (with Mesa's software renderer, LLVM: most of
// a second before the first window and about 50 MB resident for the rest of
// the session). The client draws nothing with OpenGL, so GTK is told not to
// (GDK_GL=disable), unless the player set GDK_GL already. The setting is taken
// out again once the display is open, so that programs the client starts (the
// web browser) do not inherit it.
#pragma once

// In main, before the toolkit starts.
void prepare_toolkit_environment();
// In kest_wx::OnInit, first: the display is open by then.
void restore_toolkit_environment();
