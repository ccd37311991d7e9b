// The development server's tiny world, without any network: players connect,
// answer the login dialogue (a character name, then a password typed with
// echo off), walk four rooms, talk, fight a training dummy, gain experience
// and log off. Everything they see leaves through world_output as service
// messages, so one world serves any number of connections and tests drive it
// directly with lines of text and a clock.
//
// Characters live in memory for the life of the process; a name used for the
// first time creates the character with the password given twice. Only a
// salted SHA-256 digest of a password is kept.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/random.h"
#include "message.h"
#include "world_output.h"
#include "world_rooms.h"
#include "world_sky.h"

class world {
public:
    // now_ms: the caller's clock (milliseconds); every later call passes the same clock.
    world(world_output& out, int64_t now_ms, uint32_t random_seed = 1);
    ~world();

    // A new connection under the caller's id (unique among the connected ones):
    // sends the greeting and the name question.
    void connect(int32_t player, int64_t now_ms);
    // A message the client sent: "text_block" lines are commands, "versioninfo" may get a "uuid".
    void receive(int32_t player, const devserver_message& message, int64_t now_ms);
    // One typed line (without its line end).
    void line(int32_t player, std::string_view text, int64_t now_ms);
    // The connection is gone; the character leaves the world without a goodbye.
    void disconnect(int32_t player);
    // Advances combat, regeneration, the dummy's return and the sky; call a few times per second.
    void tick(int64_t now_ms);

    // For tests and the server's status line.
    bool is_playing(int32_t player) const;
    int32_t room_of(int32_t player) const;  // no_room while not playing
    int32_t players_playing() const;

    // How many game minutes pass per real second (default 1).
    void set_game_speed(int32_t minutes_per_second);

    static constexpr int64_t combat_round_ms = 2000;
    static constexpr int64_t regen_interval_ms = 5000;
    static constexpr int64_t dummy_respawn_ms = 10000;

private:
    friend struct world_commands;
    friend struct world_command_handlers;

    struct character {
        std::string name;
        std::string salt;
        std::string digest;
        int32_t room = room_square;
        int32_t hp = 100, max_hp = 100, mana = 50, max_mana = 50, move = 80, max_move = 80;
        int32_t xp = 0, level = 1;
        std::array<std::string, 12> fkeys;  // bindings of f01..f12
    };

    enum class stage { ask_name, ask_password, new_password, confirm_password, playing, gone };

    struct player {
        int32_t id = 0;
        stage at = stage::ask_name;
        character* ch = nullptr;
        std::string pending_name;
        std::string pending_digest;
        int32_t failed_passwords = 0;
        bool fighting = false;
        bool wielding = false;  // status icon 1 shows while not wielding anything
        bool asleep = false;    // status icon 2
        int64_t next_round_ms = 0;
        int32_t sky_slot = -1;  // last quarter hour of game time sent
        int32_t last_music_room = no_room;
        bool with_companions = false;  // grouped with the scripted companions (world_companions.cpp)
        std::set<std::string> open_popups;  // as the client reports them ("zclwindow open NAME")
    };

    // The one enemy: a training dummy in the yard that comes back after it is destroyed.
    struct dummy_state {
        int32_t hp = 30;
        bool present = true;
        int64_t respawn_ms = 0;
    };

    player* find(int32_t id);
    const player* find(int32_t id) const;
    std::vector<player*> playing_in(int32_t room);
    std::vector<player*> all_playing();

    // Output helpers.
    void send(const player& p, const devserver_message& m);
    void text(const player& p, std::string_view text);
    void kv(const player& p, std::string_view key, std::string_view value, int32_t number = 0);
    // A sound effect by its soundpack name ("combat/hit": soundpack/combat/hit.ogg).
    void sound(const player& p, std::string_view name);
    void prompt(const player& p);

    // Login dialogue.
    void ask_name(player& p);
    void answer_name(player& p, std::string_view text);
    void answer_password(player& p, std::string_view text);
    void answer_new_password(player& p, std::string_view text);
    void answer_confirm_password(player& p, std::string_view text);
    void enter_world(player& p, bool new_character);
    void leave_world(player& p, bool say_goodbye);
    std::string digest(const std::string& salt, std::string_view password) const;

    // Panels and state the client shows; each sends the current values.
    void send_vitals(const player& p);
    void send_experience(const player& p);
    void send_icons(const player& p);
    void send_enemy(const player& p);
    void send_sky(player& p, int64_t now_ms);
    void send_group_to_all();
    void send_room(player& p, const direction* moved);
    void send_map(const player& p, const direction* moved);
    void send_room_hints(const player& p);
    void send_fkeys(const player& p);
    // The popup windows of the world ("who", "inventory"), world_popups.cpp.
    void send_popups(const player& p);
    void show_inventory(const player& p);
    void show_who(const player& p);
    // "zclwindow open NAME" / "zclwindow close NAME" from the client.
    void note_popup_state(player& p, std::string_view args);
    // A list for a popup: into the popup while the player has it open, else
    // into the main text, so a reply never points at a closed window.
    void popup_text(const player& p, std::string_view popup, std::string_view title, const std::string& list);
    void send_music(player& p);
    void refresh_maps_in(int32_t room, const player* except);

    // Scripted companions and channel chatter (world_companions.cpp).
    struct companion {
        const char* name;
        int32_t kind;  // as the group line marks it: 0 plain, 1 between dots, 2 between dashes
        int32_t hp, max_hp, mana, max_mana, move, max_move;
    };
    void init_companions();
    // The group lines of the companions, for a player grouped with them.
    std::string companion_group_lines() const;
    // Companions' vitals drift and scripted players talk on "chat" and "trade".
    void companions_tick(int64_t now_ms);
    void toggle_companions(player& p);

    // Combat with the dummy.
    void start_fight(player& p);
    void end_fight(player& p);
    void combat_round(player& p, int64_t now_ms);
    void gain_experience(player& p, int32_t amount);

    world_output& out_;
    world_sky sky_;
    Random random_;
    std::map<std::string, character> characters_;  // by lower-case name
    std::map<int32_t, std::unique_ptr<player>> players_;
    dummy_state dummy_;
    int64_t next_regen_ms_;
    int64_t now_ms_;
    std::vector<companion> companions_;
    int64_t next_companion_ms_ = 0;
    int64_t next_chatter_ms_ = 0;
    size_t chatter_index_ = 0;

public:
    static constexpr int64_t companion_interval_ms = 3000;
    static constexpr int64_t chatter_interval_ms = 15000;
};
