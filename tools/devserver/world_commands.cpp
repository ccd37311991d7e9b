/*
 * Turns a typed line into a change in the world and the messages that show it. The line is split
 * into a lower-case command word and its untouched arguments, the word is looked up in a table of
 * spellings, and the matching handler works directly on the world's private state. A word the
 * table does not know is tried as a function key, whose stored binding is run as a fresh line.
 * Handlers first refuse what cannot be done, then change state, then send text and panels, so the
 * panels show the new values. The prompt comes last, and only to someone still playing.
 */
#include "world_commands.h"

#include <cctype>
#include <string>

#include "world_text.h"

namespace {

// Returns the first word and puts what follows in *rest, without the blanks between them but with
// trailing blanks kept: "  say  hi " gives "say" and "hi ". Both are views into the caller's text
// and live no longer than it does. Since text is passed by value, rest may be both source and
// target, as in names_contain.
std::string_view first_word(std::string_view text, std::string_view* rest) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) {
        *rest = {};
        return {};
    }
    text.remove_prefix(b);
    size_t e = text.find_first_of(" \t");
    std::string_view word = text.substr(0, e);
    // The npos case needs its own branch, because substr throws when the start lies beyond the end
    // of the text.
    std::string_view after = e == std::string_view::npos ? std::string_view() : text.substr(e);
    size_t r = after.find_first_not_of(" \t");
    *rest = r == std::string_view::npos ? std::string_view() : after.substr(r);
    return word;
}

// Compares whole spellings, not prefixes: with "look l", both "look" and "l" match but "lo" does
// not. Case matters, so the caller passes a lower-case word.
bool names_contain(const char* names, std::string_view word) {
    std::string_view list(names), rest;
    for (std::string_view name = first_word(list, &rest); !name.empty(); name = first_word(rest, &rest))
        if (name == word) return true;
    return false;
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The handlers reach the world's private state, so they live in this struct's scope.
struct world_command_handlers {
    using player = world::player;
    using handler = void (*)(world& w, player& p, std::string_view args, int64_t now_ms);

    struct command_entry {
        const char* names;  // blank-separated spellings
        // Every handler has the same signature so that the table can hold plain function pointers;
        // most ignore the arguments or the clock.
        handler run;
        const char* help;   // null: not listed
    };
    // The table is defined after the struct, and help and run come after the table, because
    // looping over the array needs its size to be known.
    static const command_entry commands[];

    static void look(world& w, player& p, std::string_view, int64_t) { w.send_room(p, nullptr); }

    // The shared step behind all direction commands. Each refusal returns before anything is
    // changed, so a failed step costs no movement points and nobody else hears of it.
    static void walk(world& w, player& p, direction d) {
        world::character& ch = *p.ch;
        const room& here = world_rooms()[ch.room];
        int32_t target = here.exits[static_cast<int>(d)];
        if (p.fighting) {
            w.text(p, "You are fighting! Type 'flee' to get away.\n");
            return;
        }
        if (target == no_room) {
            w.text(p, "You cannot go that way.\n");
            // Only directions numbered below 8 are reported as walkfail, with that number as the
            // value; for the others the text is the whole answer.
            if (static_cast<int>(d) < 8) w.kv(p, "walkfail", "", static_cast<int32_t>(d));
            return;
        }
        // The last point can still be spent: with move at 1 the step succeeds and leaves 0, and
        // the next one is refused here.
        if (ch.move <= 0) {
            w.text(p, "You are too exhausted to walk any further.\n");
            return;
        }
        ch.move -= 1;
        // Kept because ch.room is overwritten below, while the map refresh at the end still needs
        // the room that was left.
        int32_t from = ch.room;
        for (player* other : w.playing_in(from))
            if (other != &p) w.text(*other, ch.name + " leaves " + direction_name(d) + ".\n");
        // Changed between the two loops, so that the first addresses the people left behind and
        // the second those being joined. The walker is in both lists and is skipped each time.
        ch.room = target;
        // The people in the new room see the reverse of the step: someone who walked north arrives
        // from the south.
        for (player* other : w.playing_in(target))
            if (other != &p) w.text(*other, ch.name + " arrives from the " + direction_name(opposite(d)) + ".\n");

        // The cellar is behind a door; everywhere else it is a step.
        bool door = d == direction::up || d == direction::down;
        w.sound(p, door ? "effects/door" : "movement/footstep");
        // The direction is passed by address so that a null pointer can mean no step was taken, as
        // look and recall do. It points at this call's parameter and must not be kept after the
        // call.
        w.send_room(p, &d);
        w.send_vitals(p);
        w.send_sky(p, w.now_ms_);
        w.send_music(p);
        w.send_group_to_all();
        // The walker is left out of both refreshes, having just been sent the new room; the others
        // in both rooms need maps that show the change.
        w.refresh_maps_in(from, &p);
        w.refresh_maps_in(target, &p);
    }

    static void out(world& w, player& p, std::string_view, int64_t) {
        // Goes through walk, so fighting and exhaustion stop this way out as they stop any other
        // step.
        if (p.ch->room == room_cellar) walk(w, p, direction::up);
        else w.text(p, "You are not inside anything you could go out of.\n");
    }

    static void say(world& w, player& p, std::string_view args, int64_t) {
        std::string said = escape_semicolons(printable(args));
        // Tested after cleaning, so a text of which printable leaves nothing is answered like a
        // bare "say".
        if (said.empty()) {
            w.text(p, "Say what?\n");
            return;
        }
        w.text(p, std::string(ansi::yellow) + "You say '" + said + "'" + ansi::reset + "\n");
        for (player* other : w.playing_in(p.ch->room))
            if (other != &p)
                w.text(*other, std::string("\n") + ansi::yellow + p.ch->name + " says '" + said + "'" + ansi::reset + "\n");
    }

    static void chat(world& w, player& p, std::string_view args, int64_t) {
        // The message uses tilde codes for its colours, so tildes typed by the player are escaped
        // here; otherwise they could be read as colour codes.
        std::string said = escape_tildes(valid_utf8(printable(args)));
        if (said.empty()) {
            w.text(p, "Chat what?\n");
            return;
        }
        // The sender is in this list as well and sees the line through the channel, which is why
        // there is no separate reply as in say.
        for (player* other : w.all_playing()) {
            devserver_message m("channelsend");
            m.set("channel_name", "chat").set("sent_message", "~Y[chat] ~W" + p.ch->name + "~O: " + said);
            w.send(*other, m);
        }
    }

    static void group(world& w, player& p, std::string_view, int64_t) { w.toggle_companions(p); }

    static void who(world& w, player& p, std::string_view, int64_t) { w.show_who(p); }

    static void inventory(world& w, player& p, std::string_view, int64_t) { w.show_inventory(p); }

    static void score(world& w, player& p, std::string_view, int64_t) {
        const world::character& c = *p.ch;
        w.text(p, c.name + ", level " + std::to_string(c.level) + ", " + std::to_string(c.xp) + " experience (" +
                      std::to_string(100 - c.xp % 100) + " to the next level).\n" + "Health " + std::to_string(c.hp) +
                      "/" + std::to_string(c.max_hp) + ", mana " + std::to_string(c.mana) + "/" +
                      std::to_string(c.max_mana) + ", movement " + std::to_string(c.move) + "/" +
                      std::to_string(c.max_move) + ".\n");
    }

    static void kill(world& w, player& p, std::string_view args, int64_t) {
        std::string target = lower_case(args);
        // A bare "kill" means the dummy. A wrong room, a destroyed dummy and an unknown target all
        // get the same answer.
        if (p.ch->room != room_yard || !w.dummy_.present || (!target.empty() && target != "dummy")) {
            w.text(p, "There is nothing like that here to attack.\n");
            return;
        }
        if (p.fighting) {
            w.text(p, "You are already fighting the dummy!\n");
            return;
        }
        w.start_fight(p);
    }

    static void flee(world& w, player& p, std::string_view, int64_t) {
        if (!p.fighting) {
            w.text(p, "You are not fighting anything.\n");
            return;
        }
        // Only this player's part in the fight ends. The player stays in the yard, and the dummy
        // keeps the damage it has taken.
        w.end_fight(p);
        w.text(p, "You back away from the dummy.\n");
    }

    static void wield(world& w, player& p, std::string_view, int64_t) {
        if (p.wielding) return w.text(p, "You already wield a wooden sword.\n");
        // The flag drives the status icon and the replies here; combat_round does not read it, so
        // blows are no stronger with the sword.
        p.wielding = true;
        w.text(p, "You wield a wooden sword.\n");
        w.send_icons(p);
    }

    static void remove(world& w, player& p, std::string_view, int64_t) {
        if (!p.wielding) return w.text(p, "You are not wielding anything.\n");
        p.wielding = false;
        w.text(p, "You stop using the wooden sword.\n");
        w.send_icons(p);
    }

    static void sleep(world& w, player& p, std::string_view, int64_t) {
        if (p.fighting) return w.text(p, "Not while you are fighting!\n");
        if (p.asleep) return w.text(p, "You are already asleep.\n");
        p.asleep = true;
        w.text(p, "You lie down and fall asleep.\n");
        w.send_icons(p);
    }

    static void wake(world& w, player& p, std::string_view, int64_t) {
        if (!p.asleep) return w.text(p, "You are already awake.\n");
        p.asleep = false;
        w.text(p, "You wake and stand up.\n");
        w.send_icons(p);
    }

    // "alias" lists the function-key bindings; "alias f03 kill dummy" binds one; "alias f03" unbinds it.
    static void alias(world& w, player& p, std::string_view args, int64_t) {
        std::string_view rest;
        std::string_view key = first_word(args, &rest);
        if (key.empty()) {
            std::string t = "Function keys:\n";
            for (int i = 0; i < 12; ++i) {
                char name[8];
                snprintf(name, sizeof name, "f%02d", i + 1);
                t += std::string("  ") + name + "  " + (p.ch->fkeys[i].empty() ? "(not bound)" : p.ch->fkeys[i]) + "\n";
            }
            w.text(p, escape_semicolons(t));
            return;
        }
        // Stays 0 unless the key is "f" and two digits, so one range test refuses everything else:
        // "f1" gives 0, "f00" gives 0 and "f13" gives 13.
        int n = 0;
        if (key.size() == 3 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1])) &&
            std::isdigit(static_cast<unsigned char>(key[2])))
            n = (key[1] - '0') * 10 + (key[2] - '0');
        if (n < 1 || n > 12) {
            w.text(p, "Only f01 to f12 can be bound.\n");
            return;
        }
        // The cut at 200 bytes can fall inside a multi-byte character, so valid_utf8 has to run
        // after it. An empty rest stores an empty string, which is what unbound means. The binding
        // is stored unescaped because it will be run as a command; escaping is done only where it
        // is shown.
        p.ch->fkeys[n - 1] = valid_utf8(printable(rest).substr(0, 200));
        w.text(p, p.ch->fkeys[n - 1].empty() ? std::string(key) + " is no longer bound.\n"
                                               : std::string(key) + " now runs '" + escape_semicolons(p.ch->fkeys[n - 1]) + "'.\n");
        // The client is sent new bindings only when one of f01 to f08 changes; f09 to f12 still
        // work when typed.
        if (n <= 8) w.send_fkeys(p);
    }

    // f01..f12, with the prefixes "s" (Shift) and "c" (Control) the client adds; only the plain keys are bound here.
    static bool function_key(world& w, player& p, std::string_view word, int64_t now_ms) {
        // Returns false only when the word does not name a key from f01 to f12, which lets run
        // answer "Huh?". An unbound key counts as handled, since it gets its own reply.
        std::string_view key = word;
        bool modified = false;
        // "sf03" loses its first letter and is then checked as "f03"; modified remembers that, so
        // the plain key's binding is not run for it.
        if (key.size() == 4 && (key[0] == 's' || key[0] == 'c')) {
            key.remove_prefix(1);
            modified = true;
        }
        if (key.size() != 3 || key[0] != 'f' || !std::isdigit(static_cast<unsigned char>(key[1])) ||
            !std::isdigit(static_cast<unsigned char>(key[2])))
            return false;
        int n = (key[1] - '0') * 10 + (key[2] - '0');
        if (n < 1 || n > 12) return false;
        const std::string& binding = p.ch->fkeys[n - 1];
        if (modified || binding.empty()) {
            w.text(p, std::string(word) + " is not bound. Use 'alias " + std::string(key) + " <command>'.\n");
            return true;
        }
        std::string copy = binding;  // the command may rebind the key
        world_commands::run(w, p, copy, now_ms);
        return true;
    }

    // The client reports the player opening or closing a popup; the popup's open
    // command follows and fills it.
    static void zclwindow(world& w, player& p, std::string_view args, int64_t) { w.note_popup_state(p, args); }

    static void version(world& w, player& p, std::string_view, int64_t) {
        w.text(p, "Ormhold development server, protocol kest_proto_rpc_1.0.\n");
    }

    // Thin wrappers that fix the direction, since a table entry holds only a function and no extra
    // argument.
    static void walk_north(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::north); }
    static void walk_east(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::east); }
    static void walk_south(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::south); }
    static void walk_west(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::west); }
    static void walk_ne(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::northeast); }
    static void walk_se(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::southeast); }
    static void walk_sw(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::southwest); }
    static void walk_nw(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::northwest); }
    static void walk_up(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::up); }
    static void walk_down(world& w, player& p, std::string_view, int64_t) { walk(w, p, direction::down); }

    static void help(world& w, player& p, std::string_view, int64_t);

    static void recall(world& w, player& p, std::string_view, int64_t) {
        // Recall works in the middle of a fight, unlike walking, so the fight must end before the
        // room changes; otherwise the player would go on fighting from the square.
        if (p.fighting) w.end_fight(p);
        if (p.ch->room == room_square) {
            w.text(p, "You are already in the square.\n");
            return;
        }
        int32_t from = p.ch->room;
        p.ch->room = room_square;
        w.text(p, "You close your eyes, and open them in the town square.\n");
        w.send_room(p, nullptr);
        w.send_sky(p, w.now_ms_);
        w.send_music(p);
        w.refresh_maps_in(from, &p);
        w.refresh_maps_in(room_square, &p);
    }

    static void quit(world& w, player& p, std::string_view args, int64_t) {
        // With "-check" the command only reports whether a fight is running and leaves the player
        // in the world.
        if (args == "-check") {
            w.text(p, p.fighting ? "You are fighting! Leaving now would be unwise.\n" : "You could leave safely now.\n");
            return;
        }
        // Copied first, so that closing the connection does not depend on what leave_world does to
        // the player. The close comes last so that the goodbye is sent while the connection is
        // still open.
        int32_t id = p.id;
        w.leave_world(p, true);
        w.out_.close(id);
    }

    // Break (Control-C/D) and abort (Control-\) arrive as lines of one control byte.
    static void interrupt(world& w, player& p, std::string_view, int64_t) {
        if (p.fighting) w.end_fight(p);
        w.text(p, "You stop what you were doing.\n");
    }
};


using H = world_command_handlers;
// Searched from the top, and the first entry with a matching spelling wins, so a spelling repeated
// further down is never reached. Spellings must be lower case because run lowers the typed word
// before comparing.
const world_command_handlers::command_entry world_command_handlers::commands[] = {
    {"look l", H::look, "look            describe the room"},
    {"north n", H::walk_north, "north, east, ... walk (also ne, nw, se, sw, up, down, out)"},
    {"east e", H::walk_east, nullptr},
    {"south s", H::walk_south, nullptr},
    {"west w", H::walk_west, nullptr},
    {"northeast neast ne", H::walk_ne, nullptr},
    {"southeast seast se", H::walk_se, nullptr},
    {"southwest swest sw", H::walk_sw, nullptr},
    {"northwest nwest nw", H::walk_nw, nullptr},
    {"up u", H::walk_up, nullptr},
    {"down d", H::walk_down, nullptr},
    {"out", H::out, nullptr},
    {"say", H::say, "say TEXT        talk to the room"},
    {"chat", H::chat, "chat TEXT       talk on the chat channel"},
    {"group", H::group, "group           travel with Mira, Tobin and Pip (again: part ways)"},
    {"who", H::who, "who             who is playing (in the Who window)"},
    {"score", H::score, "score           level, experience and vitals"},
    {"inventory i", H::inventory, "inventory       what you carry (in the Inventory window)"},
    {"kill attack hit", H::kill, "kill dummy      attack the training dummy"},
    {"flee", H::flee, "flee            stop fighting"},
    {"wield", H::wield, "wield / remove  take up or put away the wooden sword"},
    {"remove", H::remove, nullptr},
    {"sleep", H::sleep, "sleep / wake    rest (the status bar shows it)"},
    {"wake", H::wake, nullptr},
    {"alias", H::alias, "alias fNN CMD   bind a function key"},
    {"zclwindow", H::zclwindow, nullptr},
    {"version", H::version, nullptr},
    {"help", H::help, "help            this list"},
    {"recall", H::recall, "recall          return to the square"},
    {"quit", H::quit, "quit            leave the world"},
    {"\x03 \x1a", H::interrupt, nullptr},
};


void world_command_handlers::help(world& w, player& p, std::string_view, int64_t) {
    std::string t = "Commands:\n";
    for (const command_entry& c : commands)
        if (c.help) t += std::string("  ") + c.help + "\n";
    w.text(p, escape_semicolons(t));
}

void world_commands::run(world& w, world::player& p, std::string_view line, int64_t now_ms) {
    std::string_view args;
    // Only the command word is lowered; args still points into the line as typed, so spoken text
    // and bindings keep their capitals.
    std::string word = lower_case(first_word(line, &args));
    if (word.empty()) {
        // An empty or blank line is not an error: it just brings a new prompt.
        w.prompt(p);
        return;
    }
    // The client's own report, not a line the player typed: no reply.
    if (word == "zclwindow") {
        world_command_handlers::zclwindow(w, p, args, now_ms);
        return;
    }
    // The client ends its echo of the line without a line end (the separator row
    // is the last thing drawn), so the reply starts on a line of its own.
    w.text(p, "\n");
    bool handled = false;
    for (const auto& c : world_command_handlers::commands) {
        if (names_contain(c.names, word)) {
            c.run(w, p, args, now_ms);
            handled = true;
            break;
        }
    }
    // Tried only after the table, so a command spelled like a key would take precedence over the
    // key.
    if (!handled) handled = world_command_handlers::function_key(w, p, word, now_ms);
    if (!handled) w.text(p, "Huh? Type 'help' for the commands.\n");
    // After quit the player is no longer at the playing stage and gets no prompt. This reads p
    // once more after the handler, so the player object has to outlive the command that ends its
    // session.
    if (p.at == world::stage::playing) w.prompt(p);
}
