// Named history lists: the limit, duplicates, browsing and one list per connection state.
#include <gtest/gtest.h>

#include <string>

#include "app/command_history.h"

namespace {

// Checks the named history lists directly, without an editor around them. A sent line enters at
// entry 2 and pushes earlier ones to higher numbers, while entries 0 and 1 stay reserved for the
// empty line and the line being edited. Browsing goes through the owning history object, which
// passes older and newer steps to the list currently selected and moves that list's index. Every
// test builds its own objects, so none depends on another having run.
std::wstring line(int n) { return L"cmd " + std::to_wstring(n); }

}  // namespace

TEST(command_history, starts_disconnected_with_connect_to_recall) {
    kest_command_history history;
    EXPECT_EQ(history.current().name(), "disconnected");
    std::wstring shown;
    ASSERT_TRUE(history.older(L"", &shown));
    EXPECT_EQ(shown, L"connect");
    EXPECT_FALSE(history.older(shown, &shown)) << "nothing older than connect";
}

TEST(command_history, keeps_the_98_newest_lines_and_drops_the_oldest) {
    kest_history_list list("default", 100);
    for (int n = 1; n <= 98; ++n) list.add_sent_line(line(n));
    EXPECT_EQ(list.size(), 100);
    EXPECT_EQ(list.entry(2), line(98));
    EXPECT_EQ(list.entry(99), line(1));
    list.add_sent_line(line(99));
    EXPECT_EQ(list.size(), 100);
    EXPECT_EQ(list.entry(2), line(99));
    EXPECT_EQ(list.entry(99), line(2)) << "the oldest line dropped out";
}

TEST(command_history, the_same_line_twice_in_a_row_is_one_entry) {
    kest_history_list list(nullptr, 100);
    EXPECT_EQ(list.name(), "default");
    list.add_sent_line(L"look");
    list.add_sent_line(L"look");
    // Two reserved entries plus one "look". The later "north" and "look" bring it to 5, because
    // folding compares with the newest line and not with the whole list.
    EXPECT_EQ(list.size(), 3);
    list.add_sent_line(L"north");
    list.add_sent_line(L"look");
    EXPECT_EQ(list.size(), 5) << "only an immediate repeat is folded";
}

TEST(command_history, a_list_never_holds_fewer_than_two_entries) {
    kest_history_list list("tiny", 0);
    EXPECT_EQ(list.limit(), 2);
    list.add_sent_line(L"x");
    EXPECT_EQ(list.size(), 2) << "no room for sent lines";
}

TEST(command_history, up_and_down_walk_the_list_and_keep_the_edited_line) {
    kest_command_history history;
    history.select_history_list("logged_in");
    history.current().add_sent_line(L"one");
    history.current().add_sent_line(L"two");

    std::wstring shown;
    ASSERT_TRUE(history.older(L"half typed", &shown));
    EXPECT_EQ(shown, L"two");
    ASSERT_TRUE(history.older(shown, &shown));
    EXPECT_EQ(shown, L"one");
    EXPECT_FALSE(history.older(shown, &shown));
    // Walks back down the same entries: from "one" at entry 3 to "two" at 2, the edited text at 1
    // and the empty entry 0.
    EXPECT_EQ(history.newer(L"one"), L"two");
    EXPECT_EQ(history.newer(L"two"), L"half typed") << "back at the line being edited";
    EXPECT_EQ(history.newer(L"half typed"), L"") << "entry 0 is always empty";
    EXPECT_EQ(history.current().index, 0);
    EXPECT_EQ(history.newer(L""), L"") << "down at entry 0 stays empty";
    ASSERT_TRUE(history.older(L"", &shown));
    EXPECT_EQ(shown, L"half typed");
}

TEST(command_history, each_state_keeps_its_own_list_and_index) {
    kest_command_history history;
    history.current().add_sent_line(L"conn 4000");
    history.select_history_list("connected");
    history.select_history_list("logged_in");
    history.current().add_sent_line(L"say hello");
    std::wstring shown;
    ASSERT_TRUE(history.older(L"", &shown));  // logged_in now at index 2

    history.select_history_list("disconnected");
    EXPECT_EQ(history.list_count(), 3);
    ASSERT_TRUE(history.older(L"", &shown));
    EXPECT_EQ(shown, L"conn 4000");
    ASSERT_TRUE(history.older(shown, &shown));
    EXPECT_EQ(shown, L"connect");

    history.select_history_list("logged_in");
    EXPECT_EQ(history.current().index, 2) << "the list kept its own place";
    EXPECT_EQ(history.current().entry(2), L"say hello");
    EXPECT_EQ(history.list_count(), 3) << "selecting an existing list creates none";
}

TEST(command_history, names_compare_exactly) {
    kest_command_history history;
    history.select_history_list("Disconnected");
    EXPECT_EQ(history.list_count(), 2);
    // Size 2 means just the reserved entries: the capital D made a separate list, without the
    // "connect" line.
    EXPECT_EQ(history.current().size(), 2) << "a new, empty list";
}
