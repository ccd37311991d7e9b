// The client commands that set up the player's rules from the input line:
//   //alias                list the aliases; //alias NAME shows one
//   //alias NAME TEXT      add or replace an alias (';' separates commands in TEXT)
//   //unalias NAME         remove an alias
//   //highlight PATTERN COLOUR, //unhighlight PATTERN  (//highlight alone lists them)
//   //gag PATTERN, //ungag PATTERN                     (//gag alone lists them)
// A PATTERN with blanks is quoted with double quotes; one between slashes
// (/.../) is a regular expression. COLOUR is a colour name of the ANSI
// palette or #rrggbb. Changes go to the active character configuration,
// which is saved at once.
#pragma once

#include <string>

#include "config/player_rule.h"

class kest_command_dispatcher;

void run_alias_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
void run_unalias_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
void run_highlight_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
void run_unhighlight_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
void run_gag_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
void run_ungag_command(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);

// Reads a PATTERN from text (advanced past it and the blanks after it) into
// the rule's pattern and match; false with the reason in error.
bool take_rule_pattern(const char*& text, kest_player_rule& rule, std::string& error);
// A rule's pattern as the commands write it: /.../ for an expression, quoted when it has a blank.
std::string rule_pattern_text(const kest_player_rule& rule);
