// Preferences / Rules...: the player's highlights, gags, aliases and cues in
// a list (add, edit, delete, move up and down, the check box enables), a test
// field showing what a sample line becomes, export to and import from a file.
// OK stores the list in the active character configuration, which is saved
// and applied at once; Cancel leaves it as it was.
#pragma once

class wxDialog;
class wxWindow;

// Shown modally; returns when it is closed.
void kest_show_rules_dialog(wxWindow* parent);
// The dialog itself, not yet shown (for tests): its test field is named
// "rule test line", the result "rule test result", the list "rule list".
wxDialog* kest_make_rules_dialog(wxWindow* parent);
