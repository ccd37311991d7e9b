// The tab container's bookkeeping without windows: insertion by reference,
// the selection on each page, flipping pages, moving a tab to the other page,
// removing all, and where tabs go for a rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/tab_set.h"

namespace {

std::string names(const std::vector<kest_tab_entry*>& tabs) {
    std::string out;
    for (const kest_tab_entry* tab : tabs) out += (out.empty() ? "" : ",") + tab->name;
    return out;
}

}  // namespace

TEST(tab_set, insertion_by_reference_and_a_missing_reference) {
    kest_tab_entry a("a", 0), b("b", 0), c("c", 0), d("d", 0), stray("stray", 0), e("e", 0);
    kest_tab_set set;
    EXPECT_TRUE(set.insert_after(&b, nullptr));
    EXPECT_TRUE(set.insert_before(&a, &b));
    EXPECT_TRUE(set.insert_after(&d, &b));
    EXPECT_TRUE(set.insert_before(&c, &d));
    EXPECT_EQ(names(set.tabs()), "a,b,c,d");
    // A reference not in the list: appended after, put at the front before.
    EXPECT_FALSE(set.insert_after(&e, &stray));
    EXPECT_EQ(names(set.tabs()), "a,b,c,d,e");
    kest_tab_entry f("f", 0);
    EXPECT_FALSE(set.insert_before(&f, &stray));
    EXPECT_EQ(names(set.tabs()), "f,a,b,c,d,e");

    std::vector<kest_tab_entry*> removed = set.remove_all();
    EXPECT_EQ(removed.size(), 6u);
    EXPECT_TRUE(set.tabs().empty());
    EXPECT_EQ(set.selected(), nullptr);
}

TEST(tab_set, each_page_keeps_its_selection) {
    kest_tab_entry a("a", 0), b("b", 0), c("c", 0);
    kest_tab_set set;
    for (kest_tab_entry* tab : {&a, &b, &c}) set.insert_after(tab, nullptr);
    set.reselect();
    EXPECT_EQ(set.selected(), &a) << "the first tab of the page";
    b.unseen = true;
    set.select(&b);
    EXPECT_EQ(set.selected(), &b);
    EXPECT_FALSE(b.unseen) << "selecting a tab shows its text";

    // Page 1 is empty: nothing selected there (the placeholder shows).
    set.toggle_page();
    EXPECT_EQ(set.current_page(), 1);
    EXPECT_EQ(set.selected(), nullptr);
    EXPECT_TRUE(set.current_tabs().empty());
    // Back on page 0 the remembered selection returns.
    set.toggle_page();
    EXPECT_EQ(set.selected(), &b);

    // Moving the selected tab to page 1 selects the first one left here.
    set.move_to_other_page(&b);
    EXPECT_EQ(names(set.current_tabs()), "a,c");
    EXPECT_EQ(set.selected(), &a);
    set.toggle_page();
    EXPECT_EQ(names(set.current_tabs()), "b");
    EXPECT_EQ(set.selected(), &b);
    set.toggle_page();
    EXPECT_EQ(set.selected(), &a);
}

TEST(tab_set, tab_widths_shrink_with_the_count_and_never_pass_twenty_digits) {
    // 20 digits 120 wide and 10 high: tabs 14 high, the usable width a = width - 17.
    struct geometry_case {
        int32_t width, count, tab_width;
    } cases[] = {
        {900, 1, 120}, {900, 6, 120}, {900, 10, (900 - 17) / 10 - 2}, {300, 10, (300 - 17) / 10 - 2},
        {10, 3, 1}, {900, 0, 120},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.count << " tabs");
        kest_tab_geometry g = kest_compute_tab_geometry(5, 7, c.width, 200, 120, 10, c.count);
        EXPECT_EQ(g.tab_width, c.tab_width);
        EXPECT_EQ(g.tab_height, 14);
        EXPECT_EQ(g.parent_y, 7 + 14);
        EXPECT_EQ(g.parent_height, 200 - 14);
        EXPECT_EQ(g.tab_x(0), 6);
        EXPECT_EQ(g.tab_x(2), 6 + 2 * (c.tab_width + 2));
        EXPECT_EQ(g.paging_x, 5 + std::max(c.width - 17, 1) + 3);
        EXPECT_EQ(g.paging_size, 10);
    }
}
