// The real client in screen reader mode against the development server, with
// a real speech-dispatcher started by the test: its generic output module runs
// a shell command that writes each text it is asked to say as one line of a
// file (line ends inside a message become "|"), so the test reads exactly
// what a player would hear, in order. A login with a password, a fight with
// vitals falling past the warning marks, a burst, a channel message, a
// flood, Control stopping an utterance and the reading keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "devserver/server_process.h"
#include "support/client_process.h"

using namespace client_test;

namespace {

// speech-dispatcher in a directory of its own: its configuration, its socket
// and the file of spoken texts. While the file "hold" exists, each utterance
// lasts until it is stopped (the command waits), as a long one would.
class speech_service {
public:
    explicit speech_service(const fs::path& home) : dir_(home / "speechd") {
        fs::create_directories(dir_ / "conf" / "modules");
        fs::create_directories(dir_ / "run");
        chmod((dir_ / "run").c_str(), 0700);
        // The module writes instead of playing: an audio method that is not there is reported and passed over.
        std::ofstream(dir_ / "conf" / "speechd.conf") << "CommunicationMethod \"unix_socket\"\n"
                                                          "AudioOutputMethod \"libao\"\n"
                                                          "DefaultModule filewriter\n"
                                                          "AddModule \"filewriter\" \"sd_generic\" \"filewriter.conf\"\n";
        std::string spoken = spoken_path().string(), pid = pid_path().string(), hold = hold_path().string();
        std::ofstream(dir_ / "conf" / "modules" / "filewriter.conf")
            << "GenericExecuteSynth \"printf '%s' \\'$DATA\\' | tr '\\\\n' '|' >> " << spoken << "; echo >> " << spoken
            << "; echo $$ > " << pid << "; while [ -e " << hold << " ]; do sleep 0.05; done\"\n"
            // One call per message: the module would otherwise say it sentence by sentence.
            << "GenericMaxChunkLength 100000\nGenericDelimiters \"~\"\n"
            << "AddVoice \"en\" \"MALE1\" \"default\"\n";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
            std::string conf = (dir_ / "conf").string(), socket = socket_path().string(),
                        logs = (dir_ / "run").string();
            if (!freopen((dir_ / "speechd.log").c_str(), "w", stderr)) _exit(126);
            execlp("speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-C", conf.c_str(), "-c", "unix_socket",
                   "-S", socket.c_str(), "-L", logs.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ready_ = wait_for([&] { return fs::exists(socket_path()); }, 30s);
    }
    ~speech_service() {
        fs::remove(hold_path());
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ready() const { return ready_; }
    std::string address() const { return "unix_socket:" + socket_path().string(); }
    // Whole lines written so far.
    std::vector<std::string> spoken() const {
        std::string text = read_whole_file(spoken_path());
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }
    void hold(bool on) {
        if (on) std::ofstream(hold_path()) << "";
        else fs::remove(hold_path());
    }
    // The process saying the newest utterance.
    pid_t speaking_pid() const { return atoi(read_whole_file(pid_path()).c_str()); }
    std::string log() const { return read_whole_file(dir_ / "speechd.log"); }

private:
    fs::path spoken_path() const { return dir_ / "spoken.txt"; }
    fs::path pid_path() const { return dir_ / "speaking.pid"; }
    fs::path hold_path() const { return dir_ / "hold"; }
    fs::path socket_path() const { return dir_ / "speechd.sock"; }

    fs::path dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out;
}

void type_line(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "'");
    run_command("xdotool key Return");
}

std::string flood_text() {
    std::string out;
    for (int i = 1; i <= 2000; ++i) out += "Flood line " + std::to_string(i) + " of the test's long listing.\n";
    return out;
}

const char* scenario =
    "wait_message versioninfo\n"
    "text \"Welcome to the test world.\\nBy what name are you known? \"\n"
    "wait_command Zed\n"
    // Telnet IAC DONT ECHO: the password is typed hidden; IAC DO ECHO ends it.
    "text \"Password: \\xff\\xfe\\x01\"\n"
    "wait_command hunter2secret\n"
    "text \"\\xff\\xfd\\x01\\nWelcome, Zed!\\nYou stand in the Training Yard.\\n\"\n"
    "send kvp key=login kvalue=Zed\n"
    "send hpbar hp=300 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "send kvp key=dirs int_value=261\n"
    "send skystate outdoors=1 sky_visible=1 overcast=0 sky_value_4=0 minute_of_day=720 "
    "printed_time_of_day_string=\"12:00 pm\"\n"
    "wait_command kill dummy\n"
    "send enemyhp enemy_name=\"a training dummy\" enemy_hp_percent=100\n"
    "text \"You attack a training dummy.\\nThe dummy hits you hard.\\n\"\n"
    "wait_command hit\n"
    "send hpbar hp=140 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "send hpbar hp=100 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "send hpbar hp=70 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "send hpbar hp=60 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "wait_command heal\n"
    "send hpbar hp=300 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "send hpbar hp=140 max_hp=300 mana=80 max_mana=80 move=90 max_move=90\n"
    "wait_command burst\n"
    "text \"The dummy falls apart.\\nYou win the fight.\\nA crowd cheers.\\n\"\n"
    "wait_command chat\n"
    "send channelsend channel_name=chat sent_message=\"~YBob~O: hello there\"\n"
    "wait_command group\n"
    "text \";sgroup;100 100 50 50 80 80 Mira\\n40 80 10 20 30 60 Tobin\\n;egroup;The group forms.\\n\"\n"
    "wait_command flood\n"
    "flood flood.txt\n"
    "wait_command hold\n"
    "text \"A long story begins.\\n\"\n"
    "wait_command after\n"
    "text \"The story is over.\\n\"\n"
    "timeout 600000\n"
    "wait_command never\n";

}  // namespace

TEST(speech_play, a_player_hears_the_login_the_fight_and_the_reading_keys) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("speech");
    speech_service speech(home);
    ASSERT_TRUE(speech.ready()) << speech.log();
    std::ofstream(home / "flood.txt") << flood_text();
    server_process server(scenario_arguments(home, scenario));
    ASSERT_GT(server.port, 0) << server.log();
    auto environment = game_server_environment(server.port);
    environment.emplace_back("SPEECHD_ADDRESS", speech.address());
    client_process client(home / "client", environment, {"--screen-reader"});
    ASSERT_TRUE(client.started());
    std::string window = find_window("^Ormhold", 30s);
    ASSERT_FALSE(window.empty());
    run_command("xdotool mousemove --window " + window + " 300 300");

    // Waits until the newest spoken line is this one; then every line so far is checked at the end.
    auto hears = [&](const std::string& line) {
        return wait_for([&] {
            std::vector<std::string> now = speech.spoken();
            return !now.empty() && now.back() == line;
        }, 30s);
    };

    ASSERT_TRUE(hears("Welcome to the test world.|By what name are you known?")) << joined(speech.spoken());
    type_line("Zed");
    ASSERT_TRUE(hears("Password:")) << joined(speech.spoken());
    type_line("hunter2secret");
    ASSERT_TRUE(hears("Welcome, Zed!|You stand in the Training Yard.")) << joined(speech.spoken());
    type_line("kill dummy");
    ASSERT_TRUE(hears("You attack a training dummy.|The dummy hits you hard.")) << joined(speech.spoken());
    type_line("hit");
    ASSERT_TRUE(hears("health below 25 percent, 70 of 300")) << joined(speech.spoken());
    type_line("heal");
    ASSERT_TRUE(hears("health below 50 percent, 140 of 300")) << joined(speech.spoken());
    type_line("burst");
    ASSERT_TRUE(hears("The dummy falls apart.|You win the fight.|A crowd cheers.")) << joined(speech.spoken());
    // Without the channel window the message is also copied into the game text; it is spoken once, with its channel.
    type_line("chat");
    ASSERT_TRUE(hears("chat: Bob: hello there")) << joined(speech.spoken());
    type_line("group");
    ASSERT_TRUE(hears("The group forms.")) << joined(speech.spoken());
    std::vector<std::string> before_flood = speech.spoken();
    type_line("flood");
    ASSERT_TRUE(wait_for([&] {
        std::vector<std::string> now = speech.spoken();
        return !now.empty() && now.back().ends_with("|Flood line 2000 of the test's long listing.");
    }, 60s)) << joined(speech.spoken());
    std::vector<std::string> after_flood = speech.spoken();

    // An utterance that goes on until it is stopped: Control alone stops it.
    speech.hold(true);
    type_line("hold");
    ASSERT_TRUE(hears("A long story begins.")) << joined(speech.spoken());
    pid_t speaking = 0;
    ASSERT_TRUE(wait_for([&] {
        speaking = speech.speaking_pid();
        return speaking > 0 && kill(speaking, 0) == 0;
    }, 30s));
    run_command("xdotool key Control_L");
    bool stopped = wait_for([&] { return kill(speaking, 0) != 0; }, 30s);
    speech.hold(false);
    EXPECT_TRUE(stopped) << "Control did not stop the utterance";
    type_line("after");
    ASSERT_TRUE(hears("The story is over.")) << joined(speech.spoken());

    // The reading keys say what the panels show.
    const struct {
        const char* keys;
        const char* said;
    } readings[] = {
        {"alt+v", "health 140 of 300, mana 80 of 80, movement 90 of 90"},
        {"alt+e", "enemy a training dummy, 100 percent"},
        {"alt+c", "chat: Bob: hello there"},
        {"alt+s", "12:00 pm. The sky is clear."},
        {"alt+x", "exits north, east and up"},
        {"alt+g", "Mira, health 100 of 100, mana 50 of 50, movement 80 of 80. "
                  "Tobin, health 40 of 80, mana 10 of 20, movement 30 of 60"},
        {"alt+l", "The story is over."},
        {"alt+l", "A long story begins."},
        {"alt+3", "Flood line 2000 of the test's long listing."},
    };
    for (const auto& reading : readings) {
        run_command(std::string("xdotool key ") + reading.keys);
        EXPECT_TRUE(hears(reading.said)) << reading.keys << "\n" << joined(speech.spoken());
    }

    std::vector<std::string> spoken = speech.spoken();
    std::string all = joined(spoken);
    EXPECT_EQ(all.find("hunter2secret"), std::string::npos) << "the password was spoken:\n" << all;
    EXPECT_EQ(all.find("kill dummy"), std::string::npos) << "the local echo was spoken:\n" << all;

    // Everything up to the flood, exactly and in order: each text once.
    const std::vector<std::string> expected = {
        "Connecting to server...",
        "Welcome to the test world.|By what name are you known?",
        "Password:",
        "Welcome, Zed!|You stand in the Training Yard.",
        "You attack a training dummy.|The dummy hits you hard.",
        "health below 50 percent, 140 of 300",
        "health below 25 percent, 70 of 300",
        "health below 50 percent, 140 of 300",
        "The dummy falls apart.|You win the fight.|A crowd cheers.",
        "chat: Bob: hello there",
        "The group forms.",
    };
    EXPECT_EQ(before_flood, expected) << all;

    // The flood of 2,000 lines (22 packets): a few short messages, each its last lines after the count of
    // those left out; even one message per packet stays within a tenth of the flood.
    std::string flood_spoken;
    for (size_t i = before_flood.size(); i < after_flood.size(); ++i) {
        flood_spoken += after_flood[i];
        EXPECT_EQ(after_flood[i].rfind("(", 0), 0u) << after_flood[i];
    }
    EXPECT_LT(flood_spoken.size(), flood_text().size() / 10) << joined(after_flood);
}

TEST(speech_play, without_a_speech_service_the_client_says_so_once_and_plays_on) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("speechless");
    server_process server(scenario_arguments(home, "wait_message versioninfo\n"
                                                   "send kvp key=login kvalue=Zed\n"
                                                   "timeout 600000\n"
                                                   "wait_command never\n"));
    ASSERT_GT(server.port, 0) << server.log();
    auto environment = game_server_environment(server.port);
    // A socket in a directory that does not exist: nothing listens, and none can be started there.
    environment.emplace_back("SPEECHD_ADDRESS", "unix_socket:" + (home / "missing" / "speechd.sock").string());
    client_process client(home / "client", environment, {"--screen-reader"});
    ASSERT_TRUE(client.started());
    EXPECT_FALSE(find_window("^Ormhold - Player Zed$", 60s).empty()) << "the client did not play on";
    std::string log = client.log_text();
    const std::string line = "Speech is off: the speech service could not be reached";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged more than once:\n" << log;
    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(30s));
}
