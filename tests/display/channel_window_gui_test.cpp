// The channel window with real windows under Xvfb: tabs in name order with
// "(all)" first, every message in its tab and in "(all)", the unseen marks,
// the placeholder on an empty page, the limits on names and channels, and
// clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "core/debug_log.h"
#include "display/channel_window.h"
#include "display/tab_drawing.h"
#include "support/log_capture.h"
#include "support/wx_test_init.h"

namespace {

// last_line() is an index, so the loop includes it. Every line gets a line feed, even the last,
// which lets callers search for a complete line by ending the search text with "\n".
std::string text_of(kest_channel_display* display) {
    std::string out;
    for (int32_t line = 0; line <= display->last_line(); ++line) out += display->line_text(line) + "\n";
    return out;
}

std::string tab_names(const kest_channel_window& window) {
    std::string out;
    for (const kest_tab_entry* tab : window.tab_set().tabs()) out += (out.empty() ? "" : ",") + tab->name;
    return out;
}

// The line feed goes first, in a call of its own, so each message starts on a new line and the
// newest line stays open. Both calls name the same channel, and the first is enough to create it.
void send(kest_channel_window& window, const std::string& channel, const std::string& message) {
    window.display_tilde_text(channel.c_str(), "\n", 1);
    window.display_tilde_text(channel.c_str(), message.data(), static_cast<int32_t>(message.size()));
}

struct channel_window_gui : ::testing::Test {
    wxFrame* frame = nullptr;
    std::unique_ptr<kest_channel_window> window;

    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        frame = new wxFrame(nullptr, wxID_ANY, "channels", wxPoint(30, 30), wxSize(900, 400));
        frame->Show();
        window = std::make_unique<kest_channel_window>(frame);
        window->set_rect(0, 0, 880, 360);
        window->set_shown(true);
        // Lets pending window events run, so that the tests can ask what is really shown.
        wx_test_pump(100);
    }
    void TearDown() override {
        // The channel window was built on the frame, so it is released while the frame still
        // exists.
        window.reset();
        // A failed assertion in SetUp skips the test body but not TearDown, so the frame may still
        // be null. wxWidgets deletes a destroyed frame later, from its event handling, hence the
        // pump that follows.
        if (frame) frame->Destroy();
        wx_test_pump(50);
    }
};

}  // namespace

TEST_F(channel_window_gui, messages_in_random_channel_order_give_name_ordered_tabs_and_all_sees_everything) {
    EXPECT_TRUE(window->placeholder()->tab_button()->IsShown()) << "only the placeholder before the first message";
    EXPECT_TRUE(window->placeholder_panel()->display()->IsShown());

    std::vector<std::string> channels = {"gossip", "auction", "chat", "trade", "newbie", "Zeta", "ooc"};
    // The fixed seed makes the arrival order repeatable with a given standard library. The order
    // of the tabs must not depend on it.
    std::shuffle(channels.begin(), channels.end(), std::mt19937(7));
    for (const std::string& channel : channels) send(*window, channel, "~Yhello on " + channel);

    // Names sort by character code, not by dictionary: 'Z' is 90 and 'a' is 97, so "Zeta" comes
    // before "auction".
    EXPECT_EQ(tab_names(*window), "(all),Zeta,auction,chat,gossip,newbie,ooc,trade");
    EXPECT_FALSE(window->placeholder()->tab_button()->IsShown()) << "the placeholder leaves the page";
    std::string all = text_of(window->all_panel()->display());
    for (const std::string& channel : channels) {
        SCOPED_TRACE(channel);
        EXPECT_NE(all.find("hello on " + channel), std::string::npos);
        std::string own = text_of(window->find_channel(channel)->display());
        // Every channel display carries this heading besides its messages, so its text is never
        // just what was sent.
        EXPECT_NE(own.find("Tabbed display for channel '" + channel + "'."), std::string::npos);
        EXPECT_NE(own.find("hello on " + channel), std::string::npos);
        for (const std::string& other : channels) {
            if (other == channel) continue;
            // The line feed limits the match to a complete message line.
            EXPECT_EQ(own.find("hello on " + other + "\n"), std::string::npos) << other;
        }
    }
    EXPECT_EQ(all.find("~Y"), std::string::npos) << "tilde codes are colours, not text";

    // "(all)" was selected first: every other tab has unseen text, "(all)" has none.
    EXPECT_EQ(window->selected_panel(), window->all_panel());
    EXPECT_FALSE(window->all_panel()->unseen);
    EXPECT_TRUE(window->find_channel("chat")->unseen);
    // The flag and the button's look are checked separately, since the flag could change without
    // the button being redrawn to match.
    EXPECT_EQ(window->find_channel("chat")->tab_button()->look(), KEST_TAB_UNSEEN);

    // Choosing "chat": its mark goes; a message there leaves it unmarked and marks "(all)".
    window->tab_clicked(window->find_channel("chat"));
    EXPECT_FALSE(window->find_channel("chat")->unseen);
    EXPECT_EQ(window->find_channel("chat")->tab_button()->look(), KEST_TAB_SELECTED);
    EXPECT_TRUE(window->find_channel("chat")->display()->IsShown());
    EXPECT_FALSE(window->all_panel()->display()->IsShown());
    // The message goes to two displays but only "chat" is on screen, so the mark depends on which
    // panel is selected, not on which channel was named.
    send(*window, "chat", "again");
    EXPECT_FALSE(window->find_channel("chat")->unseen);
    EXPECT_TRUE(window->all_panel()->unseen);
    EXPECT_EQ(window->current_channel(), window->find_channel("chat"));
}

TEST_F(channel_window_gui, a_server_channel_called_all_and_long_names_get_tabs_of_their_own) {
    send(*window, "(all)", "from the channel named all");
    send(*window, "chat", "plain chat");
    ASSERT_NE(window->all_panel(), nullptr);
    // The lookup takes the name as the server sends it and finds the panel stored under the quoted
    // name, so the collision with the built-in tab is resolved in the same way when sending and
    // when searching.
    kest_channel_window_panel* named_all = window->find_channel("(all)");
    ASSERT_NE(named_all, nullptr);
    EXPECT_NE(named_all, window->all_panel());
    EXPECT_EQ(named_all->name, "'(all)'");
    // The built-in tab is placed first by rule. By character code the quoted name would lead, as
    // the quote is 39 and the bracket 40.
    EXPECT_EQ(tab_names(*window), "(all),'(all)',chat");
    EXPECT_EQ(text_of(named_all->display()).find("plain chat"), std::string::npos);
    EXPECT_NE(text_of(window->all_panel()->display()).find("from the channel named all"), std::string::npos);

    // A name of 40 or more characters is cut to 39, and found again by its full name.
    std::string long_name = std::string(39, 'l') + "-and-more";
    send(*window, long_name, "one");
    // The name is shortened before the lookup as well, so the second message joins the first panel
    // instead of opening another with the same 39 characters.
    send(*window, long_name, "two");
    kest_channel_window_panel* panel = window->find_channel(long_name);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name.size(), 39u);
    std::string text = text_of(panel->display());
    EXPECT_NE(text.find("one"), std::string::npos);
    EXPECT_NE(text.find("two"), std::string::npos);
    // Counts the quoted "(all)", "chat" and the long name. The built-in "(all)" is not among the
    // channels.
    EXPECT_EQ(window->channels().size(), 3u);

    // A cut never splits a UTF-8 character: the name stays whole text for its tooltip.
    std::string accented = std::string(38, 'c') + "\xc3\xa9t\xc3\xa9";  // the first é straddles the 39th byte
    send(*window, accented, "three");
    kest_channel_window_panel* cut = window->find_channel(accented);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->name, std::string(38, 'c'));
    EXPECT_EQ(cut->channel(), std::string(38, 'c'));
    EXPECT_EQ(cut->tab_button()->tooltip_text(), "Tabbed display for channel '" + std::string(38, 'c') + "'.");
    EXPECT_EQ(window->channels().size(), 4u);

    // An empty channel name shows only in "(all)".
    send(*window, "", "nameless");
    EXPECT_EQ(window->channels().size(), 4u);
    EXPECT_NE(text_of(window->all_panel()->display()).find("nameless"), std::string::npos);
}

TEST_F(channel_window_gui, channels_past_the_limit_show_only_in_all_and_clearing_leaves_the_placeholder) {
    log_capture log;
    debug_level = 1;
    // Runs five channels past the limit of 64: ch000 to ch063 get tabs and ch064 to ch068 do not.
    // The names have a fixed width so that they sort in number order.
    for (int32_t i = 0; i < kest_channel_window::max_channels + 5; ++i) {
        char name[16];
        snprintf(name, sizeof name, "ch%03d", i);
        send(*window, name, std::string("message ") + name);
    }
    EXPECT_EQ(static_cast<int32_t>(window->channels().size()), kest_channel_window::max_channels);
    // The 67th channel has no panel of its own, yet the next check finds its message in "(all)",
    // so the limit costs a tab and not the text.
    EXPECT_EQ(window->find_channel("ch066"), nullptr);
    EXPECT_NE(text_of(window->all_panel()->display()).find("message ch066"), std::string::npos);
    EXPECT_NE(log.text().find("Warning in kest_channel_window::display_tilde_text(), more than 64 channels"),
              std::string::npos);

    window->clear_channels();
    EXPECT_TRUE(window->tab_set().tabs().empty());
    // Clearing removes the "(all)" panel too, so a panel pointer taken earlier must not be used
    // after it. The next message creates the panel again.
    EXPECT_EQ(window->all_panel(), nullptr);
    EXPECT_TRUE(window->placeholder()->tab_button()->IsShown());
    // With no channel left to scroll, the window counts as following the newest text.
    EXPECT_TRUE(window->is_current_following());
    // Channels come back on the next message.
    send(*window, "chat", "after clearing");
    EXPECT_EQ(tab_names(*window), "(all),chat");
}

TEST_F(channel_window_gui, pages_keep_their_tabs_and_selection) {
    for (const char* channel : {"a", "b", "c"}) send(*window, channel, "text");
    window->tab_clicked(window->find_channel("b"));

    // Page 1 has no tabs: the placeholder shows there, with no channel content.
    window->toggle_page();
    EXPECT_TRUE(window->placeholder()->tab_button()->IsShown());
    EXPECT_TRUE(window->placeholder_panel()->display()->IsShown());
    EXPECT_FALSE(window->find_channel("b")->tab_button()->IsShown());
    EXPECT_FALSE(window->find_channel("b")->display()->IsShown());
    // A channel created now lands on page 1.
    send(*window, "d", "on page one");
    EXPECT_EQ(window->find_channel("d")->page, 1);
    // The first tab to arrive on an empty page is selected at once, which is why its display shows
    // without a click.
    EXPECT_TRUE(window->find_channel("d")->display()->IsShown());
    EXPECT_FALSE(window->placeholder()->tab_button()->IsShown());

    window->toggle_page();
    EXPECT_EQ(window->selected_panel(), window->find_channel("b")) << "page 0 keeps its selection";
    EXPECT_FALSE(window->find_channel("d")->tab_button()->IsShown());

    // The page-move button sends a tab to the other page.
    window->move_panel_page(window->find_channel("a"));
    EXPECT_EQ(window->find_channel("a")->page, 1);
    // Page 0 is on screen, so a tab sent to page 1 disappears from view immediately.
    EXPECT_FALSE(window->find_channel("a")->tab_button()->IsShown());
}

// Timestamps and the split reach every channel's display, those that exist
// and those made later; scrolled back, a channel splits like the main display.
TEST_F(channel_window_gui, timestamps_and_the_split_reach_every_channel) {
    // "chat" exists before the settings change and "trade" is created after it, so the two cover
    // both ways in which a display can receive them.
    send(*window, "chat", "before");
    window->set_timestamps_shown(true);
    window->set_split_view(true);
    // Forty lines are meant to overflow the window's 360-pixel height; without text above the
    // visible part, paging up would have nothing to scroll.
    for (int i = 0; i < 40; ++i) send(*window, "trade", "line " + std::to_string(i));
    ASSERT_NE(window->find_channel("chat"), nullptr);
    ASSERT_NE(window->find_channel("trade"), nullptr);
    kest_channel_window_panel* panels[] = {window->find_channel("chat"), window->find_channel("trade"),
                                           window->all_panel()};
    for (kest_channel_window_panel* panel : panels) {
        EXPECT_TRUE(panel->display()->timestamps_shown()) << panel->channel();
        EXPECT_GT(panel->display()->gutter_width(), 0) << panel->channel();
        EXPECT_TRUE(panel->display()->split_layout().enabled()) << panel->channel();
    }
    kest_channel_display* all = window->all_panel()->display();
    all->page_up();
    // Being enabled is not the same as being open: the split opens on scrolling back and closes
    // again at the end of the text.
    EXPECT_TRUE(all->split_open());
    all->scroll_to_end();
    EXPECT_FALSE(all->split_open());

    window->set_timestamps_shown(false);
    window->set_split_view(false);
    EXPECT_FALSE(all->timestamps_shown());
    // The same scroll that opened the split before must now leave it closed, which shows that the
    // setting was really withdrawn.
    all->page_up();
    EXPECT_FALSE(all->split_open());
}
