// The development world driven directly: lines in, service messages out.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "world.h"
#include "world_rooms.h"
#include "world_text.h"

namespace {

// One message paired with the player it went to. All players share one log, so each entry carries
// its own recipient and the order across players is kept.
struct sent {
    int32_t player;
    devserver_message message;
};

// Stands in for the network side: the world calls send and close, and both only record. Closing
// here drops nothing, so a test that quits a player has to call disconnect itself when it wants
// the connection gone.
class collector : public world_output {
public:
    void send(int32_t player, const devserver_message& m) override { log.push_back({player, m}); }
    void close(int32_t player) override { closed.push_back(player); }

    // Messages to one player on one service, in order.
    std::vector<devserver_message> to(int32_t player, const std::string& service) const {
        // Copies the matching messages, so the result stays usable after clear() or further sends.
        // An unknown service or a silent player gives an empty vector, which is why callers check
        // the size before indexing.
        std::vector<devserver_message> out;
        for (const auto& s : log)
            if (s.player == player && s.message.service == service) out.push_back(s.message);
        return out;
    }
    // All text one player received, concatenated.
    std::string text_to(int32_t player) const {
        std::string t;
        for (const auto& m : to(player, "text_block")) t += m.text("text");
        return t;
    }
    // Searches from the newest entry back, so a key sent several times gives its latest value, or
    // null when it was not sent since the last clear(). The pointer refers into log: it must not
    // be kept across clear() or across a call that makes the world send more, as either can
    // invalidate it.
    const devserver_message* kv(int32_t player, const std::string& key) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->player == player && it->message.service == "kvp" && it->message.text("key") == key)
                return &it->message;
        return nullptr;
    }
    // Forgets messages but keeps the closed list, so closures are still counted from the start of
    // the test.
    void clear() { log.clear(); }

    std::vector<sent> log;
    std::vector<int32_t> closed;
};

// Gives each test a fresh world, a fresh collector and a clock that moves only when the test adds
// to now. Tests pass now with every call, so rounds, respawns and the sky advance by exact amounts
// without real waiting.
class world_test : public ::testing::Test {
protected:
    world_test() : w(out, now) {}

    // A new connection; returns its player id.
    int32_t join() {
        // Ids are never reused within a test, so a second connection by the same character has a
        // log of its own and old messages cannot satisfy its checks.
        int32_t id = next_id++;
        w.connect(id, now);
        return id;
    }
    // Connects and creates a character; returns the player id.
    int32_t create(const std::string& name, const std::string& password = "secret") {
        // Fits only a name the world does not know yet: name, password, then the password
        // repeated. A known character is asked once and would already be playing when the third
        // line arrives, so that line would be taken as a command.
        int32_t id = join();
        w.line(id, name, now);
        w.line(id, password, now);
        w.line(id, password, now);
        return id;
    }

    // Milliseconds, as the interval constants added to it show. Members are initialised in
    // declaration order, so now and out must stay above w, whose constructor takes both.
    int64_t now = 1000000;
    int32_t next_id = 1;
    collector out;
    world w;
};

// Walks through the creation prompts one line at a time, then checks the burst of messages a fresh
// character receives on entering the world.
TEST_F(world_test, new_character_login_hides_the_password_and_sets_up_every_panel) {
    int32_t id = join();
    EXPECT_NE(out.text_to(id).find("By what name are you known? "), std::string::npos);

    w.line(id, "bob", now);
    ASSERT_NE(out.kv(id, "event"), nullptr);
    EXPECT_EQ(out.kv(id, "event")->text("kvalue"), "newcreate");
    std::string asked = out.text_to(id);
    EXPECT_NE(asked.find("Choose a password: " + echo_off), std::string::npos);

    w.line(id, "secret", now);
    // The first password only leads to the repeat prompt; the matching second one lets the
    // character in.
    EXPECT_FALSE(w.is_playing(id));
    w.line(id, "secret", now);
    ASSERT_TRUE(w.is_playing(id));

    // Echo comes back on before the login event, and the name is capitalised.
    size_t echo_index = 0, login_index = 0;
    // Each index keeps the last match, so the comparison below is between the final echo-on text
    // and the final login message.
    for (size_t i = 0; i < out.log.size(); ++i) {
        const devserver_message& m = out.log[i].message;
        if (m.service == "text_block" && m.text("text").find(echo_on) != std::string::npos) echo_index = i;
        if (m.service == "kvp" && m.text("key") == "login") login_index = i;
    }
    // Zero is also the starting value, so this confirms that a login message was found before its
    // position is compared.
    ASSERT_GT(login_index, 0u);
    EXPECT_LT(echo_index, login_index);
    EXPECT_EQ(out.kv(id, "login")->text("kvalue"), "Bob");

    for (const char* service : {"room_terrain_metadata", "hint", "fkey", "popup_window_create", "music", "hpbar",
                                "xp2l", "iconbar", "enemyhp", "skystate"})
        EXPECT_FALSE(out.to(id, service).empty()) << service;
    // One bit per exit: 0x1 + 0x4 + 0x200 = 0x205, the exits of the square where new characters
    // start.
    EXPECT_EQ(out.kv(id, "dirs")->number("int_value"), 0x1 | 0x4 | 0x200);  // north, east, down
    EXPECT_EQ(out.kv(id, "areaname")->text("kvalue"), "Ormhold Town");
    EXPECT_EQ(out.kv(id, "config")->text("kvalue"), "hint_buttons flash");
    std::string all = out.text_to(id);
    // The character after the tag tells how the player moved. Logging in is not a step, so it is
    // '@' rather than a direction letter.
    EXPECT_NE(all.find(";smap;@"), std::string::npos);
    // A group row holds current and maximum health, mana and movement, then the name. A lone
    // player still gets a row, so the panel is not empty.
    EXPECT_NE(all.find(";sgroup;100 100 50 50 80 80 Bob\n;egroup;"), std::string::npos);
    auto popups = out.to(id, "popup_window_create");
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].text("command"), "who");
    EXPECT_EQ(popups[1].text("name"), "inventory");
    EXPECT_EQ(popups[1].text("command"), "inventory");
}

// Covers the password prompt of a known name: one wrong try followed by the right one, a second
// login while the character is playing, and three wrong tries.
TEST_F(world_test, returning_character_needs_the_right_password) {
    int32_t first = create("Alice", "pw1");
    w.line(first, "quit", now);
    EXPECT_EQ(out.closed, std::vector<int32_t>{first});
    w.disconnect(first);

    int32_t id = join();
    // Names match without regard to case, so ALICE finds the character created as Alice and is not
    // offered as a new one.
    w.line(id, "ALICE", now);
    EXPECT_NE(out.text_to(id).find("Password: " + echo_off), std::string::npos);
    EXPECT_EQ(out.kv(id, "event"), nullptr);  // not a new character
    w.line(id, "wrong", now);
    EXPECT_FALSE(w.is_playing(id));
    EXPECT_NE(out.text_to(id).find("Wrong password."), std::string::npos);
    // One wrong try leaves the connection at the password prompt, so the next line is read as a
    // password again without retyping the name.
    w.line(id, "pw1", now);
    EXPECT_TRUE(w.is_playing(id));

    // The same character cannot play twice at once.
    int32_t second = join();
    w.line(second, "alice", now);
    EXPECT_NE(out.text_to(second).find("Alice is already playing."), std::string::npos);

    // Three wrong passwords end the connection.
    w.line(id, "quit", now);
    // Frees the character before the third connection tries it; otherwise the name would be
    // refused as already playing and no password would be asked.
    w.disconnect(id);
    int32_t third = join();
    w.line(third, "alice", now);
    // All three tries go to one connection, whose prompt comes back after the first two.
    for (int i = 0; i < 3; ++i) w.line(third, "nope", now);
    EXPECT_FALSE(w.is_playing(third));
    EXPECT_EQ(out.closed.back(), third);
}

// Rejected input repeats the prompt it belongs to and does not restart the whole login.
TEST_F(world_test, bad_names_and_mismatched_passwords_ask_again) {
    int32_t id = join();
    w.line(id, "x", now);
    w.line(id, "R2D2", now);
    // An accepted new name sends the "newcreate" event as a kvp message, so none at all shows that
    // neither name got as far as the password.
    EXPECT_EQ(out.to(id, "kvp").size(), 0u);
    w.line(id, "Carol", now);
    w.line(id, "one", now);
    w.line(id, "two", now);
    EXPECT_NE(out.text_to(id).find("The passwords do not match."), std::string::npos);
    // After a mismatch only the password is asked for again: two matching lines are enough, and
    // the name Carol is kept.
    w.line(id, "three", now);
    w.line(id, "three", now);
    EXPECT_TRUE(w.is_playing(id));
}

// Follows a loop from the square through the gate, the yard and the cellar back to the square,
// checking exits, map, sky and sound at each stop, then tries a wall.
TEST_F(world_test, walking_moves_between_rooms_and_bumps_into_walls) {
    int32_t id = create("Bob");
    out.clear();

    // The exits are those of the room arrived in, while map_start describes the step just taken.
    struct step {
        const char* command;
        int32_t room;
        uint32_t exits;
        char map_start;
    };
    // The first map character covers compass steps only: 'A' north, 'F' south-east, 'D' west.
    // Going down or up leaves it at '@', because a level change is marked at the end of the map
    // text instead. "out" is not a direction word, yet it leads up from the cellar.
    const step steps[] = {
        {"n", room_gate, 0x10 | 0x8, 'A'},        // north: south and south-east
        {"seast", room_yard, 0x40 | 0x80, 'F'},   // the button's spelling of south-east
        {"west", room_square, 0x1 | 0x4 | 0x200, 'D'},
        {"d", room_cellar, 0x100, '@'},
        {"out", room_square, 0x1 | 0x4 | 0x200, '@'},
    };
    for (const step& s : steps) {
        // Emptied for each step, so that latest values and the count of sounds belong to this move
        // alone.
        out.clear();
        w.line(id, s.command, now);
        EXPECT_EQ(w.room_of(id), s.room) << s.command;
        EXPECT_EQ(out.kv(id, "dirs")->number("int_value"), static_cast<int64_t>(s.exits)) << s.command;
        std::string t = out.text_to(id);
        size_t map = t.find(";smap;");
        ASSERT_NE(map, std::string::npos) << s.command;
        // The tag ";smap;" is 6 characters long, so map + 6 is the first character of the map text
        // itself.
        EXPECT_EQ(t[map + 6], s.map_start) << s.command;
        EXPECT_EQ(out.to(id, "skystate").back().number("outdoors"), s.room == room_cellar ? 0 : 1);
        // A step outdoors, the cellar door on the way down and back out.
        bool through_door = s.room == room_cellar || std::string(s.command) == "out";
        ASSERT_EQ(out.to(id, "sound").size(), 1u) << s.command;
        EXPECT_EQ(out.to(id, "sound")[0].text("short_clip_filename"), through_door ? "effects/door" : "movement/footstep")
            << s.command;
    }

    out.clear();
    // The square's exits are 0x205, which lacks the west bit 0x40, so the move is refused and the
    // room stays the same.
    w.line(id, "west", now);
    EXPECT_EQ(w.room_of(id), room_square);
    EXPECT_NE(out.text_to(id).find("You cannot go that way."), std::string::npos);
    ASSERT_NE(out.kv(id, "walkfail"), nullptr);
    // This is a direction number, not an exit bit: west is 3 here but 0x40 in "dirs", so the two
    // encodings cannot be swapped.
    EXPECT_EQ(out.kv(id, "walkfail")->number("int_value"), 3);  // west
    EXPECT_TRUE(out.to(id, "sound").empty()) << "the client makes the bump sound itself";
}

// The channel is created once at login; after that a change of area sends only a new start on the
// same channel.
TEST_F(world_test, music_changes_softly_with_the_area_and_stops_at_logoff) {
    out.clear();
    int32_t id = create("Bob");
    auto music = out.to(id, "music");
    // Order matters: the channel has to exist before a piece can be started on it.
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].number("op"), 1);  // CHANNEL_CREATE, fading and looping
    EXPECT_EQ(music[0].text("channel_name"), "ambient");
    EXPECT_GT(music[0].number("fadein"), 0);
    EXPECT_GT(music[0].number("fadeout"), 0);
    EXPECT_EQ(music[0].number("loop"), 1);
    EXPECT_EQ(music[1].number("op"), 10);  // SOFT_START_PLAYOUT
    EXPECT_EQ(music[1].text("filename"), "music/town");

    // A new piece only where the area changes.
    struct step {
        const char* command;
        const char* piece;  // "" when none is sent
    } steps[] = {{"east", ""}, {"west", ""}, {"down", "music/cellar"}, {"up", "music/town"}, {"north", ""}};
    // From the square, east and back stays within the town, so its piece plays on without a
    // restart. Only going down into the cellar and coming up again cross an area border.
    for (const step& s : steps) {
        out.clear();
        w.line(id, s.command, now);
        music = out.to(id, "music");
        // An empty piece means silence is expected, so the checks on the first message are
        // skipped; there is none to index.
        if (!*s.piece) {
            EXPECT_TRUE(music.empty()) << s.command;
            continue;
        }
        ASSERT_EQ(music.size(), 1u) << s.command;
        EXPECT_EQ(music[0].number("op"), 10) << s.command;
        EXPECT_EQ(music[0].text("filename"), s.piece) << s.command;
    }

    out.clear();
    w.line(id, "quit", now);
    music = out.to(id, "music");
    // The piece is stopped first and the channel deleted second.
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].number("op"), 26);  // HARD_STOP
    EXPECT_EQ(music[1].number("op"), 2);   // CHANNEL_DELETE, so the next login creates it afresh
}

// Both characters start in the square, so Eve sees what Bob says and does in the room as well as
// what he sends on the channel.
TEST_F(world_test, others_see_arrivals_and_chat_reaches_everyone) {
    int32_t bob = create("Bob");
    int32_t eve = create("Eve");
    out.clear();

    w.line(bob, "chat hi ~R all", now);
    // The sender gets his own line back through the channel, so Bob and Eve must each receive
    // exactly one identical message.
    for (int32_t id : {bob, eve}) {
        auto chats = out.to(id, "channelsend");
        ASSERT_EQ(chats.size(), 1u);
        EXPECT_EQ(chats[0].text("channel_name"), "chat");
        // The typed "~R" arrives as "~~R", so it shows as plain text; the single tildes are the
        // world's own colour codes.
        EXPECT_EQ(chats[0].text("sent_message"), "~Y[chat] ~WBob~O: hi ~~R all");
    }

    // Channel messages are protobuf strings: bytes that are not UTF-8 become "?".
    w.line(bob, "chat caf\xc3\xa9 \xfe", now);
    // The two bytes c3 a9 form one valid character and pass unchanged, while the lone fe byte
    // becomes a single "?".
    EXPECT_EQ(out.to(eve, "channelsend").back().text("sent_message"), "~Y[chat] ~WBob~O: caf\xc3\xa9 ?");

    // Typed semicolons are doubled, so a player cannot open a tag in someone else's text.
    w.line(bob, "say a;smap;x", now);
    EXPECT_NE(out.text_to(eve).find("Bob says 'a;;smap;;x'"), std::string::npos);

    out.clear();
    w.line(bob, "north", now);
    EXPECT_NE(out.text_to(eve).find("Bob leaves north."), std::string::npos);
    // Eve's group panel follows Bob's movement points.
    EXPECT_NE(out.text_to(eve).find("100 100 50 50 79 80 Bob\n"), std::string::npos);
}

// Fights run on random blows, so the test advances whole rounds until the end is reported and
// checks bounds rather than exact blow counts.
TEST_F(world_test, fighting_the_dummy_gives_experience_and_it_comes_back) {
    int32_t id = create("Bob");
    w.line(id, "e", now);
    out.clear();
    w.line(id, "kill dummy", now);
    ASSERT_NE(out.kv(id, "combat"), nullptr);
    EXPECT_EQ(out.to(id, "enemyhp").back().text("enemy_name"), "a training dummy");
    EXPECT_EQ(out.to(id, "iconbar").back().number("icon_1"), 1);

    // Rounds every two seconds; the dummy has 30 health and takes 3 to 7 per blow that lands.
    for (int round = 0; round < 40 && !out.kv(id, "ncombat"); ++round) {
        now += world::combat_round_ms;
        w.tick(now);
    }
    ASSERT_NE(out.kv(id, "ncombat"), nullptr);
    // An empty name is how the enemy panel is told that there is no opponent left.
    EXPECT_EQ(out.to(id, "enemyhp").back().text("enemy_name"), "");
    EXPECT_EQ(out.to(id, "xp2l").back().find("progress")->list, std::vector<uint32_t>{400});
    // A sound for every swing, landed or missed, and the dummy's fall last.
    auto sounds = out.to(id, "sound");
    ASSERT_GE(sounds.size(), 2u);
    // Writing i + 1 < size leaves out the last entry, the victory sound, which is checked on its
    // own after the loop.
    for (size_t i = 0; i + 1 < sounds.size(); ++i) {
        std::string name = sounds[i].text("short_clip_filename");
        EXPECT_TRUE(name == "combat/hit" || name == "combat/miss") << name;
    }
    EXPECT_EQ(sounds.back().text("short_clip_filename"), "combat/victory");
    EXPECT_GE(out.to(id, "hpbar").back().number("hp"), 80);

    out.clear();
    w.line(id, "kill dummy", now);
    EXPECT_NE(out.text_to(id).find("nothing like that here"), std::string::npos);
    // Time has not moved since the victory, so the dummy was still missing for the second "kill
    // dummy"; a full respawn interval brings it back on the next tick.
    now += world::dummy_respawn_ms;
    w.tick(now);
    EXPECT_NE(out.text_to(id).find("A new training dummy"), std::string::npos);

    // Three dummies later the character reaches level 2, with a colour flash.
    for (int fight = 0; fight < 2; ++fight) {
        // Without a target the command picks the dummy in the room.
        w.line(id, "kill", now);
        // Winning does not end is_playing, so this runs all 40 rounds; the respawn interval after
        // it makes sure that a dummy stands ready for the next fight.
        for (int round = 0; round < 40 && w.is_playing(id); ++round) {
            now += world::combat_round_ms;
            w.tick(now);
        }
        now += world::dummy_respawn_ms;
        w.tick(now);
    }
    EXPECT_NE(out.text_to(id).find("You advance to level 2!"), std::string::npos);
    bool level_sound = false;
    for (const auto& m : out.to(id, "sound")) level_sound |= m.text("short_clip_filename") == "effects/levelup";
    EXPECT_TRUE(level_sound);
    // rfind with position 0 can match only at the very start, so this tests for a prefix and
    // leaves the colour that follows open.
    EXPECT_EQ(out.kv(id, "event")->text("kvalue").rfind("colorflash ", 0), 0u);
    // Three gains of 400 make 1200; the 200 shown fits a bar that started again after 1000.
    EXPECT_EQ(out.to(id, "xp2l").back().find("progress")->list, std::vector<uint32_t>{200});
}

// World minutes follow the clock at one per 1000 ms: 15 seconds take 480 (8:00) to 495 (8:15).
// After 14 seconds nothing is sent, so the client is updated in steps and not on every tick.
TEST_F(world_test, sky_and_time_advance_with_the_clock) {
    int32_t id = create("Bob");
    EXPECT_EQ(out.to(id, "skystate").back().number("minute_of_day"), 480);
    out.clear();
    now += 14000;
    w.tick(now);
    EXPECT_TRUE(out.to(id, "skystate").empty());
    now += 1000;
    w.tick(now);
    ASSERT_EQ(out.to(id, "skystate").size(), 1u);
    EXPECT_EQ(out.to(id, "skystate")[0].number("minute_of_day"), 495);
    EXPECT_EQ(out.to(id, "skystate")[0].text("printed_time_of_day_string"), "8:15 am");

    // The edges of the twelve-hour clock: minute 0 and minute 720 both print as 12, 65 shows a
    // padded minute beside an unpadded hour, and 1439 is the last minute of a day.
    const std::pair<int32_t, const char*> times[] = {{0, "12:00 am"}, {65, "1:05 am"}, {720, "12:00 pm"}, {1439, "11:59 pm"}};
    for (const auto& [minute, printed] : times) EXPECT_EQ(world_sky::printed_time(minute), printed);
}

// The client reports each popup it opens or closes ("zclwindow open NAME");
// a list goes into its popup only while that is open, never pointing at a
// closed window, and the report itself gets no reply.
TEST_F(world_test, who_and_inventory_fill_their_open_popup_or_else_the_main_text) {
    int32_t id = create("Bob");
    struct popup_case {
        const char* command;
        const char* popup;
        const char* listed;
    };
    const popup_case cases[] = {{"who", "who", "Bob, level 1, Town Square"}, {"inventory", "inventory", "a wooden sword"}};
    // Each command is tried with its popup not yet opened, open, and closed again, since the world
    // has to remember the state per popup from the client's reports.
    for (const popup_case& c : cases) {
        SCOPED_TRACE(c.command);
        out.clear();
        w.line(id, c.command, now);
        std::string t = out.text_to(id);
        EXPECT_EQ(t.find("divert"), std::string::npos) << "the popup is closed: " << t;
        EXPECT_EQ(t.find("(See the"), std::string::npos) << t;
        EXPECT_NE(t.find(c.listed), std::string::npos) << t;
        EXPECT_NE(t.find("button below opens this in a window"), std::string::npos) << t;

        out.clear();
        w.line(id, std::string("zclwindow open ") + c.popup, now);
        // Checks the whole log, so the report must not cause a message on any service, not just no
        // text.
        EXPECT_TRUE(out.log.empty()) << out.text_to(id);
        w.line(id, c.command, now);
        t = out.text_to(id);
        // The opening tag names the popup and the closing one sends later text back to the main
        // window, so the list has to lie between the two.
        size_t divert = t.find(std::string(";sdivert;") + c.popup + ";edivert;");
        size_t undivert = t.find(";tundivert;");
        ASSERT_NE(divert, std::string::npos) << t;
        ASSERT_NE(undivert, std::string::npos) << t;
        EXPECT_NE(t.substr(divert, undivert - divert).find(c.listed), std::string::npos) << t;

        out.clear();
        w.line(id, std::string("zclwindow close ") + c.popup, now);
        w.line(id, c.command, now);
        EXPECT_EQ(out.text_to(id).find("divert"), std::string::npos) << out.text_to(id);
    }
}

// The client's echo of a typed line ends with its separator row and no line
// end; every reply to a typed line starts on a line of its own.
TEST_F(world_test, each_reply_starts_on_a_line_of_its_own) {
    int32_t id = create("Bob");
    // Covers known commands, an unknown word and an empty line; even the empty line must get some
    // text, or the first character could not be checked.
    for (const char* typed : {"look", "who", "score", "nonsense", "help", ""}) {
        SCOPED_TRACE(typed);
        out.clear();
        w.line(id, typed, now);
        std::string t = out.text_to(id);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0], '\n') << t;
    }
}

// A key name typed as a command runs whatever text is bound to it, just as if the player had typed
// that text.
TEST_F(world_test, function_keys_run_bindings) {
    int32_t id = create("Bob");
    out.clear();
    w.line(id, "f01", now);  // bound to look
    EXPECT_NE(out.text_to(id).find("Town Square"), std::string::npos);
    w.line(id, "alias f05 chat hello", now);
    auto keys = out.to(id, "fkey");
    // Changing one binding sends the full set of eight again. The list counts from 0 and buttons
    // from 1, so keys[4] is button 5.
    ASSERT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys[4].number("button_number"), 5);
    EXPECT_EQ(keys[4].text("display_string"), "chat hello");
    out.clear();
    w.line(id, "f05", now);
    EXPECT_EQ(out.to(id, "channelsend").size(), 1u);
    // A key without a binding is named in the reply rather than ignored.
    w.line(id, "sf01", now);
    EXPECT_NE(out.text_to(id).find("sf01 is not bound"), std::string::npos);
}

// Leaving happens at the quit line itself: Bob no longer counts as playing although disconnect has
// not been called for him.
TEST_F(world_test, quitting_logs_off_and_closes) {
    int32_t bob = create("Bob");
    int32_t eve = create("Eve");
    out.clear();
    w.line(bob, "quit -check", now);
    // With "-check" the command leaves the character in the world.
    EXPECT_TRUE(w.is_playing(bob));
    w.line(bob, "quit", now);
    EXPECT_FALSE(w.is_playing(bob));
    EXPECT_EQ(out.kv(bob, "event")->text("kvalue"), "logoff");
    EXPECT_NE(out.kv(bob, "bclear"), nullptr);
    EXPECT_EQ(out.closed, std::vector<int32_t>{bob});
    EXPECT_EQ(out.to(eve, "channelsend").back().text("sent_message"), "~Y[chat] ~WBob~O has left the world.");
    EXPECT_EQ(w.players_playing(), 1);

    // A dropped connection leaves the world too, without a goodbye.
    w.disconnect(eve);
    // Eve never typed quit, so disconnect alone has to take her out of the count.
    EXPECT_EQ(w.players_playing(), 0);
}

TEST_F(world_test, text_block_with_several_lines_and_versioninfo_without_uuid) {
    int32_t id = join();
    devserver_message lines("text_block");
    // One block holds three lines that answer the name, password and repeat prompts in turn. The
    // endings are mixed on purpose: a carriage return left on the name or a block taken as a
    // single line would keep Dan from logging in.
    lines.set("text", "Dan\r\nabc\nabc\n");
    w.receive(id, lines, now);
    EXPECT_TRUE(w.is_playing(id));

    devserver_message version("versioninfo");
    version.set("client_version", "1.105-w32-rc1").set("client_protocol", "zClient");
    // The message carries no uuid, so the world makes one up and sends it back with a "dev-"
    // prefix.
    w.receive(id, version, now);
    ASSERT_NE(out.kv(id, "uuid"), nullptr);
    EXPECT_EQ(out.kv(id, "uuid")->text("kvalue").rfind("dev-", 0), 0u);
}

}  // namespace

// Each step changes one icon and leaves the other as it was: icon_1 is 1 while nothing is wielded,
// icon_2 is 1 while asleep. The order of the steps matters, since each starts from the state the
// last one left.
TEST_F(world_test, status_icons_follow_wielding_and_sleeping) {
    int32_t id = create("Bob");
    struct step {
        const char* command;
        int32_t icon_1, icon_2;
    } steps[] = {
        {"wield", 0, 0}, {"sleep", 0, 1}, {"wake", 0, 0}, {"remove", 1, 0},
    };
    for (const step& s : steps) {
        out.clear();
        w.line(id, s.command, now);
        ASSERT_FALSE(out.to(id, "iconbar").empty()) << s.command;
        EXPECT_EQ(out.to(id, "iconbar").back().number("icon_1"), s.icon_1) << s.command;
        EXPECT_EQ(out.to(id, "iconbar").back().number("icon_2"), s.icon_2) << s.command;
    }
    // Nothing changes, nothing is sent.
    out.clear();
    // Bob is already awake here, so repeating the command changes no icon.
    w.line(id, "wake", now);
    EXPECT_TRUE(out.to(id, "iconbar").empty());
}

// The group command works as a switch: the first use brings the companions and the second sends
// them away.
TEST_F(world_test, the_group_command_brings_companions_whose_vitals_move_and_others_chat_on_two_channels) {
    int32_t bob = create("Bob");
    int32_t eve = create("Eve");
    out.clear();
    w.line(bob, "group", now);
    std::string bob_text = out.text_to(bob);
    EXPECT_NE(bob_text.find("Mira, Tobin and Pip join your group."), std::string::npos);
    // Tobin between dots (a short row), Pip between dashes (after the separator).
    EXPECT_NE(bob_text.find("Eve\n120 120 90 90 100 100 Mira\n80 80 20 20 60 60 .Tobin.\n40 40 0 0 120 120 -Pip-\n"),
              std::string::npos)
        << bob_text;
    EXPECT_EQ(out.text_to(eve).find("Mira"), std::string::npos) << "only Bob travels with them";

    // Their vitals drift within their bounds; the chatter alternates between two channels.
    out.clear();
    std::string groups;
    // One tick per interval, so each has a chance to move the vitals or to produce a line of
    // chatter.
    for (int i = 0; i < 20; ++i) {
        now += world::companion_interval_ms;
        w.tick(now);
    }
    groups = out.text_to(bob);
    // Every Mira line of the group tags: more than one set of values, each within 0..maximum.
    std::set<std::string> mira_lines;
    // The name ends its row, so " Mira\n" marks the end of one. Searching back for the previous
    // line end gives the start, and the text between is the six numbers, such as "120 120 90 90
    // 100 100".
    for (size_t at = groups.find(" Mira\n"); at != std::string::npos; at = groups.find(" Mira\n", at + 1)) {
        size_t start = groups.rfind('\n', at) + 1;
        std::string line = groups.substr(start, at - start);
        int hp, hp_max, mana, mana_max, move, move_max;
        ASSERT_EQ(sscanf(line.c_str(), "%d %d %d %d %d %d", &hp, &hp_max, &mana, &mana_max, &move, &move_max), 6);
        EXPECT_TRUE(hp >= 0 && hp <= hp_max && mana >= 0 && mana <= mana_max && move >= 0 && move <= move_max)
            << line;
        mira_lines.insert(line);
    }
    // A set keeps equal rows once, so more than one entry proves that the values changed.
    EXPECT_GT(mira_lines.size(), 1u) << groups;
    // Eve is outside the companions' group yet hears them, because their chatter goes out on the
    // public channels.
    std::vector<devserver_message> chatter = out.to(eve, "channelsend");
    ASSERT_GE(chatter.size(), 2u);
    EXPECT_EQ(chatter[0].text("channel_name"), "chat");
    EXPECT_EQ(chatter[1].text("channel_name"), "trade");

    out.clear();
    w.line(bob, "group", now);
    EXPECT_NE(out.text_to(bob).find("You part ways"), std::string::npos);
    // Both searches give the same position only when the first mention of Mira is the parting
    // message itself and not a group row ahead of it.
    EXPECT_EQ(out.text_to(bob).find("Mira"), out.text_to(bob).find("Mira, Tobin and Pip")) << "no companion lines";
}
