// "//speakchannel" on the stored list of channels that are not spoken.
#include <gtest/gtest.h>

#include <string>

#include "app/speech_channels.h"

// The command edits the comma-separated list in place and returns the reply. The last word is the
// switch and everything before it the channel, so "guild hall on" names one channel. Arguments it
// cannot use, among them a name with a comma, leave the list alone and get the syntax with the
// current state.
TEST(speech_channels, the_command_changes_the_list_and_says_so) {
    struct {
        const char* list_before;
        const char* arguments;
        const char* list_after;
        const char* reply;
    } cases[] = {
        {"", "trade off", "trade", "Channel trade will not be spoken."},
        {"trade", " gossip  off ", "gossip,trade", "Channel gossip will not be spoken."},
        {"gossip,trade", "trade on", "gossip", "Channel trade will be spoken."},
        {"gossip", "chat on", "gossip", "Channel chat will be spoken."},
        {"guild hall", "guild hall on", "", "Channel guild hall will be spoken."},
        {"trade", "", "trade", "Syntax: //speakchannel <channel> on|off\nNot spoken: trade."},
        {"", "trade", "", "Syntax: //speakchannel <channel> on|off\nEvery channel is spoken."},
        {"", "trade maybe", "", "Syntax: //speakchannel <channel> on|off\nEvery channel is spoken."},
        {"", "a,b off", "", "Syntax: //speakchannel <channel> on|off\nEvery channel is spoken."},
    };
    for (const auto& c : cases) {
        std::string list = c.list_before;
        EXPECT_EQ(kest_speak_channel_command(c.arguments, list), c.reply) << c.arguments;
        EXPECT_EQ(list, c.list_after) << c.arguments;
    }
    // Blanks around names are trimmed, the empty entry is dropped and the second "trade" merges
    // with the first.
    EXPECT_EQ(kest_quiet_channel_set(" trade, ,gossip ,trade"), (std::set<std::string>{"gossip", "trade"}));
}
