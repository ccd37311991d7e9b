// The world's popup windows: "who" (filled by the who command) and
// "inventory" (filled by the inventory command). Each command is also its
// popup's open command, so opening the window shows the list. The client
// reports every open and close, so a list typed for goes into the popup only
// while it is open; the client has no message that opens a popup for the
// server.
#include "world.h"
#include "world_text.h"

void world::send_popups(const player& p) {
    devserver_message who("popup_window_create");
    who.set("name", "who").set("display_name", "Who is online").set("width", 40).set("height", 12).set("command", "who");
    send(p, who);
    devserver_message inventory("popup_window_create");
    inventory.set("name", "inventory")
        .set("display_name", "Inventory")
        .set("width", 36)
        .set("height", 8)
        .set("command", "inventory")
        .set("options", "nowrap");
    send(p, inventory);
}

void world::show_inventory(const player& p) {
    std::string list = "You carry:\n";
    list += p.wielding ? "  a wooden sword (wielded)\n" : "  a wooden sword\n";
    list += "  a waterskin\n  a loaf of bread\n";
    popup_text(p, "inventory", "Inventory", list);
}

void world::show_who(const player& p) {
    std::string list = "Players in the world:\n";
    for (player* other : all_playing()) {
        list += "  " + other->ch->name + ", level " + std::to_string(other->ch->level) + ", " +
                world_rooms()[other->ch->room].name + "\n";
    }
    popup_text(p, "who", "Who", list);
}

void world::note_popup_state(player& p, std::string_view args) {
    size_t blank = args.find(' ');
    if (blank == std::string_view::npos) return;
    std::string_view action = args.substr(0, blank);
    std::string name(args.substr(blank + 1));
    if (action == "open") p.open_popups.insert(name);
    else if (action == "close") p.open_popups.erase(name);
}

void world::popup_text(const player& p, std::string_view popup, std::string_view title, const std::string& list) {
    std::string name(popup);
    if (p.open_popups.count(name)) {
        // The divert replaces the popup's contents and shows them at once on undivert.
        text(p, tagged("divert", name) + escape_semicolons(list) + simple_tag("undivert") + "(See the " +
                    std::string(title) + " window.)\n");
    } else {
        text(p, escape_semicolons(list) + "(The " + std::string(title) + " button below opens this in a window.)\n");
    }
}
