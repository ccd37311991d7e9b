// The rule commands typed in the input line, and typed lines going through
// the aliases they set up, with the dispatcher and the configuration manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_commands.h"
#include "app/command_test_host.h"
#include "app/rule_commands.h"
#include "app/zclient_command_line_model.h"
#include "config/zconfig.h"

namespace {

// Typed lines run through the dispatcher, whose replies collect in host.out and whose outgoing
// commands collect in session.sent. Rule commands store into the ZConfig singleton, and type()
// then copies the stored rules into the engine that expands aliases, so a new rule takes effect
// from the next line. The singleton outlives each test, so the rules are emptied both before and
// after.
class rule_commands : public ::testing::Test {
protected:
    void SetUp() override {
        ZConfig::instance().set_player_rules({});
        ZConfig::instance().set_local_echo(false);
        ZConfig::instance().set_cmd_separator(false);
        host.rule_engine = &engine;
        host.session_.connected = true;
    }
    void TearDown() override { ZConfig::instance().set_player_rules({}); }

    // Types a line; the engine follows the configuration as the main window's does.
    std::string type(const std::string& line) {
        host.out.clear();
        dispatcher.process_command_line(line.c_str(), 0);
        // Runs after the dispatcher: the line above may have changed the stored rules, and without
        // this copy later lines would still expand by the old ones.
        engine.set_rules(ZConfig::instance().get_player_rules());
        return host.out;
    }
    // One string per stored rule of the kind, in stored order: pattern, a bar, then text and
    // colour with nothing between. An alias has no colour, giving "GT|say $1"; a highlight without
    // text gives "\"hits you\"|#ff5555".
    std::vector<std::string> listed(kest_rule_kind kind) {
        std::vector<std::string> out;
        for (const kest_player_rule& rule : ZConfig::instance().get_player_rules())
            if (rule.kind == kind) out.push_back(rule_pattern_text(rule) + "|" + rule.text + kest_rule_color_text(rule.foreground));
        return out;
    }

    // Declared before host, which keeps a pointer to it, so it is destroyed after host.
    kest_rule_engine engine;
    recording_host host;
    recording_session& session = host.session_;
    zclient_command_line_model editor{host};
    kest_command_dispatcher& dispatcher = editor.dispatcher();
};

// The steps share one configuration and build on each other, so their order matters.
TEST_F(rule_commands, commands_add_replace_list_and_remove_rules) {
    const struct {
        const char* line;
        const char* says;
    } steps[] = {
        {"//alias", "\nNo aliases.\n"},
        {"//alias gt say $1;chat $*", "\nAlias gt set.\n"},
        {"//alias GT say $1", "\nAlias GT set.\n"},  // same word: replaced
        {"//alias gt", "\nGT = say $1\n"},
        {"//alias //x y", "\nAn alias name cannot start with //.\n"},
        {"//highlight \"hits you\" bright red", "\nHighlight \"hits you\" set.\n"},
        {"//highlight /r[a-z]+t/ #00ff00", "\nHighlight /r[a-z]+t/ set.\n"},
        {"//highlight /(bad/ red", "\nBad pattern /(bad/: missing ): (bad\n"},
        {"//highlight rat black", "\nUnknown colour 'black': use red, green, yellow, blue, magenta, cyan, white or grey "
                                  "(each also bright), or #rrggbb.\n"},
        {"//highlight rat", "\nSyntax: //highlight PATTERN COLOUR\n"},
        {"//highlight \"open red", "\nMissing closing quote.\nSyntax: //highlight PATTERN COLOUR\n"},
        {"//gag Auction:", "\nGag Auction: set.\n"},
        {"//gag", "\nGags:\n  Auction:\n"},
        {"//ungag auction:", "\nNo gag auction:.\n"},
        {"//ungag Auction:", "\nGag Auction: removed.\n"},
        {"//unhighlight /r[a-z]+t/", "\nHighlight /r[a-z]+t/ removed.\n"},
        {"//unalias nothing", "\nNo alias nothing.\n"},
    };
    for (const auto& step : steps) EXPECT_EQ(type(step.line), step.says + std::string("{R}")) << step.line;
    // Alias names match without regard to case, so GT replaced gt instead of joining it, while
    // "//ungag auction:" above did not find "Auction:".
    EXPECT_EQ(listed(kest_rule_kind::alias), std::vector<std::string>{"GT|say $1"});
    EXPECT_EQ(listed(kest_rule_kind::highlight), std::vector<std::string>{"\"hits you\"|#ff5555"});
    EXPECT_TRUE(listed(kest_rule_kind::gag).empty());
    EXPECT_TRUE(session.sent.empty());
}

TEST_F(rule_commands, typed_lines_go_through_aliases_but_passwords_and_server_lines_do_not) {
    type("//alias gt say $1;chat $*");
    type("//alias kd kill dummy;gt done");
    type("//alias ping pong");
    type("//alias pong ping");
    session.sent.clear();

    type("kd");
    // Expansion repeats on its own results: kd gives "kill dummy" and "gt done", and gt then turns
    // "done" into both $1 and $*.
    EXPECT_EQ(session.sent, (std::vector<std::string>{"kill dummy", "say done", "chat done"}));
    session.sent.clear();
    // Both aliases were accepted when defined; the loop is found on use, and then nothing at all
    // is sent.
    EXPECT_EQ(type("ping"), "\nAlias loop refused: ping -> pong -> ping.\n{R}");
    EXPECT_TRUE(session.sent.empty());

    dispatcher.process_command_line("kd", 0, kest_command_origin::server);
    EXPECT_EQ(session.sent, std::vector<std::string>{"kd"});
    session.sent.clear();
    kest_editor_state state;
    // With hidden input on, a password that happens to equal an alias name must go out unchanged.
    editor.set_hidden_input(true, state);
    dispatcher.process_command_line("kd", 1);
    EXPECT_EQ(session.sent, std::vector<std::string>{"kd"});
}

TEST_F(rule_commands, rule_commands_from_the_server_are_dropped) {
    dispatcher.process_command_line("//gag everything", 0, kest_command_origin::server);
    dispatcher.process_command_line("//alias x y", 0, kest_command_origin::server);
    EXPECT_TRUE(ZConfig::instance().get_player_rules().empty());
}

}  // namespace
