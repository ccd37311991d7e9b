// The world's popup windows: "who" (filled by the who command) and
// "inventory" (filled by the inventory command, which is also its open
// command, so opening the window shows what the player carries).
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
    text(p, tagged("divert", "inventory") + list + simple_tag("undivert") + "(Your belongings are in the Inventory window.)\n");
}
