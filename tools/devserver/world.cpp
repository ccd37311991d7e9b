/*
 * Runs the game world: it takes client messages and timer ticks and answers through the
 * world_output it was given. A connection moves through stages, from name to password to playing,
 * and line hands each typed line to the handler of the current stage. Characters are kept apart
 * from connections, which point to them, so a character outlasts its player and can be entered
 * again by password. Changes others can see are sent on to the players concerned. tick drives all
 * that happens without input: respawn, combat, recovery, sky and companions.
 */
#include "world.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

#include "core/debug_log.h"
#include "world_commands.h"
#include "world_text.h"

namespace {

constexpr int32_t max_password_failures = 3;
constexpr size_t min_name_length = 2;
constexpr size_t max_name_length = 16;

// tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return std::string(text.substr(b, e - b));
}

// Letters alone are allowed, so a name can stand in the space-separated group lines and in channel
// texts without being split or read as markup.
bool valid_name(std::string_view name) {
    if (name.size() < min_name_length || name.size() > max_name_length) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Writes the high four bits first, so byte 0x4f becomes "4f" and the result has twice count
// characters.
std::string hex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

// The first recovery, companion and chatter events fall one full interval after now_ms, not at
// once. The seed is mixed in before init_companions runs.
world::world(world_output& out, int64_t now_ms, uint32_t random_seed)
    : out_(out), sky_(now_ms), next_regen_ms_(now_ms + regen_interval_ms), now_ms_(now_ms) {
    random_.mix(random_seed);
    init_companions();
    next_companion_ms_ = now_ms + companion_interval_ms;
    next_chatter_ms_ = now_ms + chatter_interval_ms;
}

world::~world() = default;

void world::set_game_speed(int32_t minutes_per_second) {
    // The new sky begins at the minute the old one shows at now_ms_, so the time of day does not
    // jump when the speed changes.
    sky_ = world_sky(now_ms_, sky_.minute_of_day(now_ms_), minutes_per_second);
}

// A player in stage gone is treated as absent although its entry stays until disconnect, so input
// arriving after a goodbye is dropped.
world::player* world::find(int32_t id) {
    auto it = players_.find(id);
    return it == players_.end() || it->second->at == stage::gone ? nullptr : it->second.get();
}

const world::player* world::find(int32_t id) const {
    auto it = players_.find(id);
    return it == players_.end() || it->second->at == stage::gone ? nullptr : it->second.get();
}

// Returns a separate list of pointers, so callers can change a player's stage while walking it.
// Players in it have ch set, because the login handlers set ch before enter_world sets the stage.
std::vector<world::player*> world::all_playing() {
    std::vector<player*> list;
    for (auto& [id, p] : players_)
        if (p->at == stage::playing) list.push_back(p.get());
    return list;
}

std::vector<world::player*> world::playing_in(int32_t room) {
    std::vector<player*> list;
    for (player* p : all_playing())
        if (p->ch->room == room) list.push_back(p);
    return list;
}

bool world::is_playing(int32_t id) const {
    const player* p = find(id);
    return p && p->at == stage::playing;
}

// is_playing comes first because ch may still be null during the login dialogue.
int32_t world::room_of(int32_t id) const { return is_playing(id) ? find(id)->ch->room : no_room; }

int32_t world::players_playing() const {
    int32_t n = 0;
    for (const auto& [id, p] : players_)
        if (p->at == stage::playing) ++n;
    return n;
}

// ---- output ----

void world::send(const player& p, const devserver_message& m) { out_.send(p.id, m); }

void world::text(const player& p, std::string_view text) {
    devserver_message m("text_block");
    m.set("text", text);
    send(p, m);
}

// Text and number are both sent for every key; a caller fills in the one that matters, as
// send_room does with an empty text and a number for "dirs".
void world::kv(const player& p, std::string_view key, std::string_view value, int32_t number) {
    devserver_message m("kvp");
    m.set("key", key).set("kvalue", value).set("int_value", number);
    send(p, m);
}

void world::sound(const player& p, std::string_view name) {
    devserver_message m("sound");
    m.set("short_clip_filename", name);
    send(p, m);
}

void world::prompt(const player& p) {
    std::string t = "\n";
    t += ansi::green;
    t += "<" + std::to_string(p.ch->hp) + "hp " + std::to_string(p.ch->mana) + "m " + std::to_string(p.ch->move) +
         "mv>";
    t += ansi::reset;
    t += " ";
    text(p, t);
}

// ---- connections and the login dialogue ----

void world::connect(int32_t id, int64_t now_ms) {
    now_ms_ = now_ms;
    // A second connect with a known id changes nothing, so a running dialogue is not restarted.
    if (players_.count(id)) return;
    auto p = std::make_unique<player>();
    p->id = id;
    // Taken before the move and still valid after it, since moving the unique_ptr leaves the
    // player at the same address.
    player& ref = *p;
    players_[ref.id] = std::move(p);
    std::string banner;
    banner += ansi::bright;
    banner += ansi::yellow;
    banner += "Welcome to Ormhold";
    banner += ansi::reset;
    banner += " (development server)\n\n";
    text(ref, banner);
    ask_name(ref);
}

void world::ask_name(player& p) {
    p.at = stage::ask_name;
    text(p, "By what name are you known? ");
}

// Splits a text message at line feeds and drops a carriage return before each: "look\r\nwho" gives
// "look" and "who". A lone line feed gives one empty line, an empty text gives none. Text is
// handled in any stage, since line sorts that out.
void world::receive(int32_t id, const devserver_message& message, int64_t now_ms) {
    player* p = find(id);
    if (!p) return;
    if (message.service == "text_block") {
        std::string_view all = message.find("text") ? std::string_view(message.find("text")->text) : "";
        // Usually one line with its line feed; a cut line may come without one.
        while (!all.empty()) {
            size_t end = all.find('\n');
            std::string_view one = all.substr(0, end);
            if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
            // Passes the id and not p, so that the player is looked up again for each line; an
            // earlier line in the same message may have ended the session.
            line(id, one, now_ms);
            if (end == std::string_view::npos) break;
            all.remove_prefix(end + 1);
        }
    } else if (message.service == "versioninfo") {
        // A client that reports no uuid is given one: "dev-" followed by four random remainders
        // below 10000, written without padding.
        if (message.text("client_uuid").empty()) {
            std::string uuid = "dev-";
            for (int i = 0; i < 4; ++i) uuid += std::to_string(random_.next() % 10000);
            kv(*p, "uuid", uuid);
        }
    }
}

// Storing the time first matters because login handlers take no time argument, and enter_world
// later reads now_ms_ for the sky.
void world::line(int32_t id, std::string_view typed, int64_t now_ms) {
    now_ms_ = now_ms;
    player* p = find(id);
    if (!p) return;
    switch (p->at) {
    case stage::ask_name: answer_name(*p, typed); break;
    case stage::ask_password: answer_password(*p, typed); break;
    case stage::new_password: answer_new_password(*p, typed); break;
    case stage::confirm_password: answer_confirm_password(*p, typed); break;
    case stage::playing: world_commands::run(*this, *p, typed, now_ms); break;
    case stage::gone: break;
    }
}

// Brings the name to one form, so "aNNA" becomes "Anna" for display and "anna" as the key in
// characters_. Known names go on to the password, unknown ones to creation.
void world::answer_name(player& p, std::string_view typed) {
    std::string name = trimmed(typed);
    if (name.empty()) {
        ask_name(p);
        return;
    }
    if (!valid_name(name)) {
        text(p, "A name is 2 to 16 letters.\n");
        ask_name(p);
        return;
    }
    name = lower_case(name);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Kept on the player because the password arrives in a later call, which looks the character
    // up again by this name.
    p.pending_name = name;
    auto it = characters_.find(lower_case(name));
    if (it == characters_.end()) {
        p.at = stage::new_password;
        kv(p, "event", "newcreate");
        // echo_off goes out once with the first password prompt. Retries do not repeat it, and
        // enter_world or the exits back to the name prompt send echo_on.
        text(p, "Creating the new character " + name + ".\nChoose a password: " + echo_off);
        return;
    }
    // A character is shared state, so two connections must not play it at once.
    for (player* other : all_playing()) {
        if (other->ch == &it->second) {
            text(p, name + " is already playing.\n");
            ask_name(p);
            return;
        }
    }
    p.at = stage::ask_password;
    text(p, "Password: " + echo_off);
}

// Hashes "salt:password" with SHA-256 and returns 64 hex digits, or an empty string if hashing
// fails. The salt is passed as its hex text, not as raw bytes, and has to be the same text each
// time.
std::string world::digest(const std::string& salt, std::string_view password) const {
    std::string input = salt + ":" + std::string(password);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr) != 1) return std::string();
    // The joined string holds the typed password, so it is overwritten before its memory is
    // released.
    OPENSSL_cleanse(input.data(), input.size());
    return hex(md, length);
}

void world::answer_password(player& p, std::string_view typed) {
    auto it = characters_.find(lower_case(p.pending_name));
    if (it == characters_.end()) {  // cannot happen: characters are never deleted
        ask_name(p);
        return;
    }
    character& ch = it->second;
    std::string d = digest(ch.salt, typed);
    // An empty result means hashing failed and counts as a wrong password.
    if (d.empty() || d != ch.digest) {
        // Two wrong answers prompt again, the third closes the connection. The count belongs to
        // the player and enter_world clears it.
        if (++p.failed_passwords >= max_password_failures) {
            text(p, "\n" + echo_on + "Wrong password. Goodbye.\n");
            // Set before the close so that find hides the player and lines still on their way are
            // ignored.
            p.at = stage::gone;
            out_.close(p.id);
            return;
        }
        text(p, "\nWrong password.\nPassword: ");
        return;
    }
    for (player* other : all_playing()) {  // may have logged in meanwhile from elsewhere
        if (other->ch == &ch) {
            text(p, "\n" + echo_on + ch.name + " is already playing.\n");
            ask_name(p);
            return;
        }
    }
    // Points into characters_, so entries there must keep their address while someone plays them.
    p.ch = &ch;
    enter_world(p, false);
}

void world::answer_new_password(player& p, std::string_view typed) {
    if (typed.empty()) {
        text(p, "\nA password cannot be empty.\nChoose a password: ");
        return;
    }
    unsigned char salt[8];
    if (RAND_bytes(salt, sizeof salt) != 1)
        for (unsigned char& b : salt) b = static_cast<unsigned char>(random_.next());
    // Holds "salt$digest" until the password is repeated, so the typed text need not be kept. The
    // 8 salt bytes become 16 hex digits, which cannot contain the '$' that answer_confirm_password
    // splits at.
    p.pending_digest = hex(salt, sizeof salt) + "$" + digest(hex(salt, sizeof salt), typed);
    p.at = stage::confirm_password;
    text(p, "\nRepeat the password: ");
}

void world::answer_confirm_password(player& p, std::string_view typed) {
    size_t split = p.pending_digest.find('$');
    std::string salt = p.pending_digest.substr(0, split);
    // Hashes the repeat with the same salt and compares the parts after the '$'. On a mismatch the
    // name is kept and the next password gets a new salt.
    if (digest(salt, typed) != p.pending_digest.substr(split + 1)) {
        p.pending_digest.clear();
        p.at = stage::new_password;
        text(p, "\nThe passwords do not match.\nChoose a password: ");
        return;
    }
    std::string key = lower_case(p.pending_name);
    if (characters_.count(key)) {  // someone else created it while this one typed
        text(p, "\n" + echo_on + "That name was taken a moment ago.\n");
        ask_name(p);
        return;
    }
    // The name is claimed here, when the entry is created, and not while the password is being
    // typed; that is why the key is looked up again just before.
    character& ch = characters_[key];
    ch.name = p.pending_name;
    ch.salt = salt;
    ch.digest = p.pending_digest.substr(split + 1);
    ch.fkeys[0] = "look";
    ch.fkeys[1] = "who";
    ch.fkeys[2] = "score";
    ch.fkeys[3] = "kill dummy";
    p.pending_digest.clear();
    p.ch = &ch;
    enter_world(p, true);
}

// Needs p.ch to be set. The stage changes first, so that the group, map and channel messages below
// already count the newcomer. State left from earlier is reset, then the fixed parts of the screen
// are sent before the changing ones.
void world::enter_world(player& p, bool new_character) {
    p.at = stage::playing;
    p.failed_passwords = 0;
    p.fighting = false;
    // No real slot is -1, so the sky counts as not yet sent; no_room does the same for the music.
    p.sky_slot = -1;
    p.last_music_room = no_room;
    character& ch = *p.ch;
    text(p, "\n" + echo_on + "\nWelcome, " + ch.name + "!\n");
    kv(p, "login", ch.name);

    const terrain_table& t = world_terrain();
    devserver_message terrain("room_terrain_metadata");
    terrain.set("terrain_color_1", t.base)
        .set("terrain_color_2", t.second)
        .set("terrain_color_3", t.dark)
        .set("terrain_color_4", t.light);
    send(p, terrain);

    struct hint {
        int32_t number;
        const char* label;
        const char* command;
        const char* tooltip;
    };
    // Button 5 is left out because send_room_hints sets or clears it for each room.
    static const hint hints[] = {
        {1, "Look", "look", "Look around the room."},
        {2, "Who", "who", "Who is playing? The list opens in the Who window."},
        {3, "Score", "score", "Your level, experience and vitals."},
        {4, "Help", "help", "The commands this world knows."},
        {12, "Quit", "quit", "Leave the world."},
    };
    for (const hint& h : hints) {
        devserver_message m("hint");
        m.set("button_number", h.number)
            .set("display_string", h.label)
            .set("action_string", h.command)
            .set("tt_string", h.tooltip);
        send(p, m);
    }
    send_fkeys(p);

    send_popups(p);

    // Creates the "ambient" channel, which has to exist before send_music further down starts a
    // track on it.
    devserver_message music("music");
    music.set("channel_name", "ambient")
        .set("op", 1)  // CHANNEL_CREATE
        .set("fadein", 2000)
        .set("fadeout", 2000)
        .set("loop", 1);
    send(p, music);

    if (new_character) kv(p, "config", "hint_buttons flash");

    send_vitals(p);
    send_experience(p);
    send_icons(p);
    send_enemy(p);
    send_room(p, nullptr);
    send_sky(p, now_ms_);
    send_music(p);
    send_group_to_all();
    // The newcomer is left out because send_room has just sent its map.
    refresh_maps_in(ch.room, &p);

    for (player* other : all_playing()) {
        devserver_message m("channelsend");
        m.set("channel_name", "chat").set("sent_message", "~Y[chat] ~W" + ch.name + "~O has entered the world.");
        send(*other, m);
    }
    prompt(p);
}

// Does nothing unless the player is in the world, so a disconnect after a goodbye does not
// announce the departure twice. The character keeps its room, and enter_world does not reset it.
void world::leave_world(player& p, bool say_goodbye) {
    if (p.at != stage::playing) return;
    character& ch = *p.ch;
    if (p.fighting) end_fight(p);
    if (say_goodbye) {
        text(p, "Goodbye, " + ch.name + ". Come back soon.\n");
        kv(p, "event", "logoff");
        kv(p, "bclear", "");
        devserver_message stop("music");
        stop.set("channel_name", "ambient").set("op", 26);  // HARD_STOP
        send(p, stop);
        // The client keeps channels across connections: the next login creates it afresh.
        devserver_message remove("music");
        remove.set("channel_name", "ambient").set("op", 2);  // CHANNEL_DELETE
        send(p, remove);
    }
    int32_t room = ch.room;
    // Set before the loops below, so the one leaving gets no announcement and is missing from the
    // group lines and the others' maps.
    p.at = stage::gone;
    for (player* other : all_playing()) {
        devserver_message m("channelsend");
        m.set("channel_name", "chat").set("sent_message", "~Y[chat] ~W" + ch.name + "~O has left the world.");
        send(*other, m);
    }
    send_group_to_all();
    refresh_maps_in(room, nullptr);
}

void world::disconnect(int32_t id) {
    auto it = players_.find(id);
    if (it == players_.end()) return;
    // Must come before the erase, as it reads the player and tells the others. No goodbye is sent,
    // since the connection is already gone.
    leave_world(*it->second, false);
    players_.erase(it);
}

// ---- panels ----

void world::send_vitals(const player& p) {
    const character& c = *p.ch;
    devserver_message m("hpbar");
    m.set("hp", c.hp).set("max_hp", c.max_hp).set("mana", c.mana).set("max_mana", c.max_mana).set("move", c.move).set(
        "max_move", c.max_move);
    send(p, m);
}

void world::send_experience(const player& p) {
    // 100 experience points per level; the bar shows the way through the current one.
    devserver_message m("xp2l");
    // Scales the remainder by ten: 237 experience leaves 37 and sends 370. The value runs from 0
    // to 990 and drops back at each new level.
    m.set("progress", std::vector<uint32_t>{static_cast<uint32_t>(p.ch->xp % 100) * 10});
    send(p, m);
}

void world::send_icons(const player& p) {
    // The hurt test below multiplies instead of dividing, so nothing is lost to rounding: of 100
    // hp, 29 gives 2900 < 3000 and lights icon 3, while 30 does not.
    const character& c = *p.ch;
    devserver_message m("iconbar");
    // Not wielding, asleep, and "burning hands" while fighting badly hurt.
    m.set("icon_1", p.wielding ? 0 : 1)
        .set("icon_2", p.asleep ? 1 : 0)
        .set("icon_3", p.fighting && c.hp * 100 < c.max_hp * 30 ? 1 : 0)
        .set("icon_4", 0)
        .set("icon_5", 0);
    send(p, m);
}

void world::send_enemy(const player& p) {
    devserver_message m("enemyhp");
    // A freshly made dummy_state supplies the full hp, so the percentage follows its default; the
    // division rounds down. Without a fight or a dummy an empty name is sent instead.
    if (p.fighting && dummy_.present) m.set("enemy_name", "a training dummy").set("enemy_hp_percent", dummy_.hp * 100 / dummy_state().hp);
    else m.set("enemy_name", "");
    send(p, m);
}

void world::send_sky(player& p, int64_t now_ms) {
    // Numbers the quarter hours of the day, so minute 450 is slot 30. Storing it here keeps tick
    // from sending the sky again until the next quarter begins.
    p.sky_slot = sky_.minute_of_day(now_ms) / 15;
    send(p, sky_.message(now_ms, world_rooms()[p.ch->room].outdoors));
}

void world::send_group_to_all() {
    // The lines are built once for everyone, then sent in a second pass. Each holds current and
    // maximum hp, mana and move, then the name; players with companions get theirs appended.
    std::string lines;
    for (player* p : all_playing()) {
        const character& c = *p->ch;
        lines += std::to_string(c.hp) + " " + std::to_string(c.max_hp) + " " + std::to_string(c.mana) + " " +
                 std::to_string(c.max_mana) + " " + std::to_string(c.move) + " " + std::to_string(c.max_move) + " " +
                 c.name + "\n";
    }
    for (player* p : all_playing())
        text(*p, tagged("group", p->with_companions ? lines + companion_group_lines() : lines));
}

void world::send_map(const player& p, const direction* moved) {
    // One set of flags per room, indexed by room number. They are combined with |= because the
    // yard can hold both the dummy and players. The receiving player is not marked.
    std::vector<int32_t> markers(world_rooms().size(), 0);
    if (dummy_.present) markers[room_yard] |= marker_enemy;
    for (const auto& [id, other] : players_)
        if (other->at == stage::playing && other.get() != &p) markers[other->ch->room] |= marker_player;
    text(p, tagged("map", build_map_text(p.ch->room, moved, markers)));
}

// except may be null, in which case all players in the room get a new map.
void world::refresh_maps_in(int32_t room, const player* except) {
    for (player* p : playing_in(room))
        if (p != except) send_map(*p, nullptr);
}

// Sends the room text first, then the map, the exits as a bit mask, the area name and the room's
// button. moved is handed to the map and is null when the player did not walk here.
void world::send_room(player& p, const direction* moved) {
    const room& r = world_rooms()[p.ch->room];
    std::string t;
    t += ansi::bright;
    t += ansi::cyan;
    t += r.name;
    t += ansi::reset;
    t += "\n";
    t += r.description;
    t += "\n";
    t += ansi::green;
    t += "[Exits:";
    for (int i = 0; i < direction_count; ++i)
        if (r.exits[i] != no_room) t += std::string(" ") + direction_name(static_cast<direction>(i));
    t += "]";
    t += ansi::reset;
    t += "\n";
    if (p.ch->room == room_yard && dummy_.present) {
        t += ansi::red;
        t += "A battered training dummy stands here, daring you to attack it.";
        t += ansi::reset;
        t += "\n";
    }
    for (player* other : playing_in(p.ch->room))
        if (other != &p) t += other->ch->name + " is here.\n";
    // Applied to the finished text, so room names, descriptions and player names all pass through
    // it.
    text(p, escape_semicolons(t));
    send_map(p, moved);
    kv(p, "dirs", "", static_cast<int32_t>(room_exit_mask(r)));
    kv(p, "areaname", r.area);
    send_room_hints(p);
}

void world::send_room_hints(const player& p) {
    devserver_message m("hint");
    m.set("button_number", 5);
    if (p.ch->room == room_yard)
        m.set("display_string", "Attack").set("action_string", "kill dummy").set("tt_string", "Attack the training dummy.");
    send(p, m);  // without a label the button is cleared
}

void world::send_fkeys(const player& p) {
    // Buttons count from 1 and fkeys from 0. All eight are sent, even those without a command.
    for (int32_t n = 1; n <= 8; ++n) {
        devserver_message m("fkey");
        m.set("button_number", n).set("display_string", p.ch->fkeys[n - 1]);
        send(p, m);
    }
}

void world::send_music(player& p) {
    const room& r = world_rooms()[p.ch->room];
    // Compares the music of the two rooms and not the rooms, so walking between rooms with the
    // same track does not restart it. The string_view makes this a comparison of text. Keeping the
    // older room number on return is fine, as its music is the same.
    if (p.last_music_room != no_room && world_rooms()[p.last_music_room].music == std::string_view(r.music)) return;
    p.last_music_room = p.ch->room;
    devserver_message m("music");
    m.set("channel_name", "ambient").set("op", 10).set("filename", r.music);  // SOFT_START_PLAYOUT
    send(p, m);
}

// ---- time ----

void world::tick(int64_t now_ms) {
    now_ms_ = now_ms;
    if (!dummy_.present && now_ms >= dummy_.respawn_ms) {
        // Replacing the whole state restores hp and all other fields to their defaults.
        dummy_ = dummy_state();
        for (player* p : playing_in(room_yard)) {
            text(*p, "\nA new training dummy is carried in and set up.\n");
            send_map(*p, nullptr);
            prompt(*p);
        }
    }
    for (player* p : all_playing())
        if (p->fighting && now_ms >= p->next_round_ms) combat_round(*p, now_ms);

    if (now_ms >= next_regen_ms_) {
        // Counted from now and not from the missed time, so a long gap between ticks brings one
        // recovery, not several at once.
        next_regen_ms_ = now_ms + regen_interval_ms;
        bool changed = false;
        for (player* p : all_playing()) {
            character& c = *p->ch;
            // Fighters do not recover, and players with full vitals are skipped so that no
            // needless messages go out.
            if (p->fighting || (c.hp == c.max_hp && c.mana == c.max_mana && c.move == c.max_move)) continue;
            // The cap stops at the maximum: 99 of 100 hp becomes 100, not 101.
            c.hp = std::min(c.max_hp, c.hp + 2);
            c.mana = std::min(c.max_mana, c.mana + 1);
            c.move = std::min(c.max_move, c.move + 3);
            send_vitals(*p);
            changed = true;
        }
        // Sent once after the loop, so several recovering players cause one group update.
        if (changed) send_group_to_all();
    }

    // The slot is compared per player, because each one got the sky at a different moment, at
    // login or later.
    for (player* p : all_playing())
        if (sky_.minute_of_day(now_ms) / 15 != p->sky_slot) send_sky(*p, now_ms);
    companions_tick(now_ms);
}
