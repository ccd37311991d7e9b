// The bookkeeping of a tabbed container, with no window: which tabs exist in
// which order, the page (0 or 1) each sits on, which is selected on each
// page, and where tabs go for a rectangle and a font. kest_tabbed_window
// keeps one and turns it into windows; tests drive it directly.
//
// The set holds plain pointers and owns nothing: the container creates and
// destroys the panels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/words.h"

// What the set knows of one tab.
struct kest_tab_entry {
    static constexpr size_t max_name = 39;  // bytes; longer names are cut, never inside a UTF-8 character

    explicit kest_tab_entry(const std::string& name, int32_t page) : name(utf8_prefix(name, max_name)), page(page) {}
    virtual ~kest_tab_entry() = default;

    std::string name;
    int32_t page = 0;     // the page the tab sits on: 0 or 1
    bool unseen = false;  // text arrived while another tab was selected
};

class kest_tab_set {
public:
    const std::vector<kest_tab_entry*>& tabs() const { return tabs_; }
    int32_t current_page() const { return page_; }
    // The selected tab of the current page after reselect(), or null.
    kest_tab_entry* selected() const { return selected_; }

    // Inserts after ref (at the end when ref is null). False when ref is not in
    // the set: the tab is then appended.
    bool insert_after(kest_tab_entry* tab, kest_tab_entry* ref);
    // Inserts before ref (at the front when ref is null). False when ref is
    // not in the set: the tab is then put at the front.
    bool insert_before(kest_tab_entry* tab, kest_tab_entry* ref);
    // Forgets every tab and both selections; returns the tabs for the owner to destroy.
    std::vector<kest_tab_entry*> remove_all();
    bool contains(const kest_tab_entry* tab) const;

    // Makes the tab the selected one and clears its unseen flag.
    void select(kest_tab_entry* tab);
    // Keeps the selection when it is on the current page, else selects the
    // page's first tab in list order (none when the page is empty).
    void reselect();
    // Flips the page; each page remembers its own selection.
    void toggle_page();
    // Moves the tab to the other page.
    void move_to_other_page(kest_tab_entry* tab);

    // The tabs of the current page in list order.
    std::vector<kest_tab_entry*> current_tabs() const;

private:
    std::vector<kest_tab_entry*> tabs_;
    kest_tab_entry* selected_ = nullptr;
    kest_tab_entry* other_selected_ = nullptr;  // the selection of the page not shown
    int32_t page_ = 0;
};

// Where the parts of a tabbed container go inside its rectangle (pixels,
// in the parent window's coordinates).
struct kest_tab_geometry {
    int32_t tab_height = 0;  // t = text height + 4
    int32_t tab_width = 1;   // e, the same for every tab
    int32_t paging_x = 0, paging_y = 0, paging_size = 1;
    int32_t parent_x = 0, parent_y = 0, parent_width = 1, parent_height = 1;
    // Left edge of the i-th tab of the current page; tabs are 2 pixels apart.
    int32_t tab_x(int32_t i) const { return first_tab_x + i * (tab_width + 2); }
    int32_t first_tab_x = 0;
    int32_t tab_y = 0;
};

// x, y, width, height: the container's rectangle. digits_width and
// text_height: the size of "01234567890123456789" in the button font.
// tab_count: tabs on the current page (counted as at least 1).
kest_tab_geometry kest_compute_tab_geometry(int32_t x, int32_t y, int32_t width, int32_t height, int32_t digits_width,
                                            int32_t text_height, int32_t tab_count);
