/*
 * Keeps one ordered list of tabs for both pages, with a selection for the current page and one for
 * the other. Inserting or selecting can leave selected_ out of step with the current page, so the
 * caller runs reselect() afterwards. The geometry function uses none of this state.
 */
#include "display/tab_set.h"

#include <algorithm>

bool kest_tab_set::insert_after(kest_tab_entry* tab, kest_tab_entry* ref) {
    if (!ref) {
        tabs_.push_back(tab);
        return true;
    }
    auto at = std::find(tabs_.begin(), tabs_.end(), ref);
    if (at == tabs_.end()) {
        tabs_.push_back(tab);
        return false;
    }
    tabs_.insert(at + 1, tab);
    return true;
}

bool kest_tab_set::insert_before(kest_tab_entry* tab, kest_tab_entry* ref) {
    auto at = ref ? std::find(tabs_.begin(), tabs_.end(), ref) : tabs_.begin();
    bool found = !ref || at != tabs_.end();
    tabs_.insert(found ? at : tabs_.begin(), tab);
    return found;
}

std::vector<kest_tab_entry*> kest_tab_set::remove_all() {
    std::vector<kest_tab_entry*> out;
    out.swap(tabs_);
    selected_ = nullptr;
    other_selected_ = nullptr;
    return out;
}

bool kest_tab_set::contains(const kest_tab_entry* tab) const {
    return tab && std::find(tabs_.begin(), tabs_.end(), tab) != tabs_.end();
}

void kest_tab_set::select(kest_tab_entry* tab) {
    if (!contains(tab)) return;
    selected_ = tab;
    tab->unseen = false;
}

void kest_tab_set::reselect() {
    // contains() is asked before page is read, so a pointer that is not in the list is not
    // followed.
    if (selected_ && contains(selected_) && selected_->page == page_) return;
    selected_ = nullptr;
    for (kest_tab_entry* tab : tabs_) {
        if (tab->page == page_) {
            selected_ = tab;
            return;
        }
    }
}

void kest_tab_set::toggle_page() {
    page_ = 1 - page_;
    // The swap brings back what this page had selected; reselect() then takes the page's first tab
    // if that is null or has moved away.
    std::swap(selected_, other_selected_);
    reselect();
}

void kest_tab_set::move_to_other_page(kest_tab_entry* tab) {
    if (!contains(tab)) return;
    tab->page = 1 - tab->page;
    // A moved selected_ needs no such step: its page no longer matches, so reselect() replaces it.
    if (other_selected_ == tab) other_selected_ = nullptr;
    reselect();
}

std::vector<kest_tab_entry*> kest_tab_set::current_tabs() const {
    std::vector<kest_tab_entry*> out;
    for (kest_tab_entry* tab : tabs_)
        if (tab->page == page_) out.push_back(tab);
    return out;
}

kest_tab_geometry kest_compute_tab_geometry(int32_t x, int32_t y, int32_t width, int32_t height, int32_t digits_width,
                                            int32_t text_height, int32_t tab_count) {
    kest_tab_geometry g;
    const int32_t th = text_height;
    const int32_t t = th + 4;
    const int32_t a = std::max(width - (th + 7), 1);
    const int32_t n = std::max(tab_count, 1);
    g.tab_height = t;
    // The 2 is the gap tab_x() adds back. Width 400, text height 14 and five tabs give a = 379 and
    // at most 73 each, so the row takes 5 * 75 = 375 pixels.
    g.tab_width = std::max(std::min(digits_width, a / n - 2), 1);
    g.paging_x = x + a + 3;
    g.paging_y = y + 2;
    g.paging_size = std::max(t - 4, 1);
    g.parent_x = x;
    g.parent_y = y + t;
    g.parent_width = std::max(width, 1);
    g.parent_height = std::max(height - t, 1);
    g.first_tab_x = x + 1;
    g.tab_y = y;
    return g;
}
