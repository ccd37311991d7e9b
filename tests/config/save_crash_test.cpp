// A process killed with SIGKILL while it saves the character configuration
// or the system configuration never leaves half a file: 50 times each, a
// child saves two versions of the file in turn as fast as it can and is
// killed at a random moment; the file is then byte for byte the old or the
// new version, and the client's own loaders read it back as that version.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "config/character_config.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "config_scratch.h"

namespace {

constexpr int kills = 50;

// A temporary file left beside the target by a save that was killed.
int leftovers_of(const std::string& dir, const std::string& base) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.size() > base.size() && name.rfind(base + ".", 0) == 0) ++count;
    }
    return count;
}

class save_crash_test : public config_scratch {
protected:
    // Runs `save(0)`, `save(1)`, `save(0)`, ... in a child that is killed at a
    // random moment after its first complete save; `check` then looks at the file.
    void kill_while_saving(const std::function<void(int)>& save, const std::function<void(int)>& check,
                           const std::string& dir, const std::string& base) {
        uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        int killed_mid_save = 0;
        for (int round = 0; round < kills; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                debug_level = 0;
                save(1);
                (void)!write(ready[1], "x", 1);
                for (int version = 0;; version ^= 1) save(version);
            }
            close(ready[1]);
            char byte;
            ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child's first save finished";
            close(ready[0]);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            killed_mid_save += leftovers_of(dir, base) > 0;
            check(round);
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.path().filename().string().rfind(base + ".", 0) == 0) std::filesystem::remove(entry.path());
        }
        EXPECT_GT(killed_mid_save, 0) << "some kills landed inside a save";
    }
};

character_config version_of_bob(int version) {
    character_config c;
    c.set_name("Bob");
    c.font_size = version ? 20 : 10;
    c.local_echo = version;
    // Enough popups that writing the file takes many writes.
    for (int i = 0; i < 200; ++i) {
        popup_geometry p;
        p.name = "popup" + std::to_string(i) + (version ? "_new" : "_old");
        p.x = i;
        p.y = version ? 2 * i : i;
        c.popup_windows.push_back(p);
    }
    return c;
}

TEST_F(save_crash_test, a_character_configuration_is_the_old_or_the_new_one_after_a_kill) {
    const character_config versions[2] = {version_of_bob(0), version_of_bob(1)};
    std::string bytes[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(versions[v].save_config_xml());
        bytes[v] = read_whole_file(directory + "/char_configs/Bob.cfg");
        ASSERT_FALSE(bytes[v].empty());
    }
    ASSERT_NE(bytes[0], bytes[1]);
    ASSERT_TRUE(versions[0].save_config_xml());

    kill_while_saving([&](int v) { versions[v].save_config_xml(); },
                      [&](int) {
                          std::string now = read_whole_file(directory + "/char_configs/Bob.cfg");
                          ASSERT_TRUE(now == bytes[0] || now == bytes[1]) << "a torn file of " << now.size() << " bytes";
                          // Loaded as a starting client does.
                          kest_client_system_config system;
                          ZConfig manager(system);
                          const character_config* loaded = manager.get_or_load("Bob");
                          ASSERT_NE(loaded, nullptr);
                          character_config expected = versions[now == bytes[0] ? 0 : 1];
                          EXPECT_EQ(loaded->font_size, expected.font_size);
                          // The popup list's order carries no meaning.
                          auto by_name = [](std::vector<popup_geometry> list) {
                              std::sort(list.begin(), list.end(),
                                        [](const auto& a, const auto& b) { return a.name < b.name; });
                              return list;
                          };
                          EXPECT_TRUE(by_name(loaded->popup_windows) == by_name(expected.popup_windows));
                      },
                      directory + "/char_configs", "Bob.cfg");
}

TEST_F(save_crash_test, the_system_configuration_is_the_old_or_the_new_one_after_a_kill) {
    auto make = [](int version) {
        kest_client_system_config c;
        c.file_name = "ormhold.cfg";
        c.uuid = version ? std::string(20, 'n') : std::string(20, 'o');
        c.uuid_create_time = version ? 2000000000 : 1000000000;
        c.curr_config = version ? "NewCharacter" : "OldCharacter";
        c.system_audio_enable = version;
        c.system_music_enable = 1 - version;
        return c;
    };
    kest_client_system_config versions[2] = {make(0), make(1)};
    std::string bytes[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(versions[v].save_system_config_file());
        bytes[v] = read_whole_file(directory + "/ormhold.cfg");
    }
    ASSERT_NE(bytes[0], bytes[1]);
    ASSERT_TRUE(versions[0].save_system_config_file());

    kill_while_saving([&](int v) { versions[v].save_system_config_file(); },
                      [&](int) {
                          std::string now = read_whole_file(directory + "/ormhold.cfg");
                          ASSERT_TRUE(now == bytes[0] || now == bytes[1]) << "a torn file of " << now.size() << " bytes";
                          kest_client_system_config loaded;
                          ASSERT_TRUE(loaded.load_system_config_file("ormhold.cfg"));
                          const kest_client_system_config& expected = versions[now == bytes[0] ? 0 : 1];
                          EXPECT_EQ(loaded.uuid, expected.uuid);
                          EXPECT_EQ(loaded.curr_config, expected.curr_config);
                          EXPECT_EQ(loaded.system_audio_enable, expected.system_audio_enable);
                      },
                      directory, "ormhold.cfg");
}

}  // namespace
