// kest_tabbed_window: a container of panels, each with a tab button and a
// content window, spread over two pages of tabs the player flips between.
// The tab bookkeeping is a kest_tab_set; this class makes the windows follow
// it. The tab buttons and the paging button are children of the container's
// parent window; the content windows are children of the panel parent, the
// frame under the tabs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/tab_set.h"
#include "panels/embedded_window.h"
#include "panels/transparent_window.h"

class kest_tabbed_window;
class kest_tabbed_window_single_panel;

// The frame under the tabs: black, a white edge, opened under the selected tab.
class kest_tabbed_window_panel_parent : public kest_embedded_window {
public:
    kest_tabbed_window_panel_parent(wxWindow* parent, kest_tabbed_window* owner);
    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override;

private:
    kest_tabbed_window* owner_;
};

class kest_tabbed_window_tab_button : public kest_embedded_window {
public:
    kest_tabbed_window_tab_button(wxWindow* parent, kest_tabbed_window_single_panel& panel);
    void set_selected(bool on);
    // Redraws when the look changed.
    void update_look();
    int32_t look() const;
    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override;
    void on_button_theme_changed() override { refresh(); }
    // Tab sizes follow the button font: the container lays out again.
    void on_button_font_changed() override;

private:
    void on_left_down(wxMouseEvent& event);

    kest_tabbed_window_single_panel& panel_;
    bool selected_ = false;
    int32_t drawn_look_ = -1;
};

class kest_tabbed_window_paging_button : public kest_embedded_window {
public:
    kest_tabbed_window_paging_button(wxWindow* parent, kest_tabbed_window& owner);
    void set_page(int32_t page);
    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override;
    void on_button_theme_changed() override { refresh(); }

private:
    kest_tabbed_window& owner_;
    int32_t page_ = 0;
};

// One panel: a tab button and whatever content a subclass shows.
class kest_tabbed_window_single_panel : public kest_tab_entry {
public:
    // Created on the container's current page; the tab button starts hidden.
    kest_tabbed_window_single_panel(kest_tabbed_window& owner, const std::string& name);
    ~kest_tabbed_window_single_panel() override;

    // Inside the panel parent.
    virtual void set_content_rect(int32_t x, int32_t y, int32_t width, int32_t height) {}
    virtual void show_content(bool flag) { content_shown_ = flag; }
    bool content_shown() const { return content_shown_; }

    kest_tabbed_window& owner() const { return owner_; }
    kest_tabbed_window_tab_button* tab_button() const { return tab_; }

private:
    kest_tabbed_window& owner_;
    bool content_shown_ = false;
    kest_tabbed_window_tab_button* tab_;
};

class kest_tabbed_window : public kest_transparent_window {
public:
    explicit kest_tabbed_window(wxWindow* parent);
    ~kest_tabbed_window() override;

    // Inserts after ref (at the end when ref is null), then layout() and show().
    // A ref not in the list is logged and the panel appended.
    void add_tab_after_linkage(kest_tabbed_window_single_panel* panel, kest_tabbed_window_single_panel* ref);
    // Inserts before ref (at the front when ref is null); a ref not in the list
    // is logged and the panel put at the front.
    void add_tab_before_linkage(kest_tabbed_window_single_panel* panel, kest_tabbed_window_single_panel* ref);
    void select_panel(kest_tabbed_window_single_panel* panel);
    void toggle_page();
    // Destroys every panel of the tab list and forgets the selections.
    void remove_all_tabs();
    void clear_tabs();
    void layout() override;
    // Shows or hides the windows for the flag; set_shown(flag) also stores it.
    void show(bool flag) override;

    // Mouse on a tab, on its page-move button.
    void tab_clicked(kest_tabbed_window_single_panel* panel);
    void move_panel_page(kest_tabbed_window_single_panel* panel);

    kest_tabbed_window_single_panel* selected_panel() const;
    kest_tabbed_window_single_panel* placeholder() const { return placeholder_.get(); }
    const kest_tab_set& tab_set() const { return tabs_; }
    kest_tabbed_window_panel_parent* panel_parent() const { return panel_parent_; }
    kest_tabbed_window_paging_button* paging_button() const { return paging_; }
    const kest_tab_geometry& geometry() const { return geometry_; }
    // The tab the frame opens under: the selected one, else the placeholder's.
    kest_tabbed_window_single_panel* open_tab() const;

protected:
    // Installs the panel shown when the current page has no tabs (taking ownership).
    void set_placeholder(kest_tabbed_window_single_panel* panel);

private:
    kest_tab_set tabs_;
    std::unique_ptr<kest_tabbed_window_single_panel> placeholder_;
    kest_tabbed_window_panel_parent* panel_parent_;
    kest_tabbed_window_paging_button* paging_;
    kest_tab_geometry geometry_;
};
