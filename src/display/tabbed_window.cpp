/*
 * Turns the bookkeeping of a kest_tab_set into windows: tab buttons, a paging button, and a frame
 * with the selected panel's content. Clicks on the buttons call the container, which changes tabs_
 * first, then runs layout() if places can change, then show(). The selection settles in show(),
 * through reselect(), so code that changes the set must end there. The container owns the panels
 * in the set and the placeholder, and each panel owns its tab button.
 */
#include "display/tabbed_window.h"

#include <algorithm>

#include "core/debug_log.h"
#include "display/tab_drawing.h"
#include "panels/shared_fonts.h"
#include "panels/themes.h"

namespace {

const kest_rgb black(0, 0, 0);
const kest_rgb white(255, 255, 255);

// Valid only while each entry in the set is a kest_tabbed_window_single_panel, the type the add
// functions take. Null stays null, which selected_panel() relies on.
kest_tabbed_window_single_panel* as_panel(kest_tab_entry* entry) {
    return static_cast<kest_tabbed_window_single_panel*>(entry);
}

}  // namespace

// ---- panel parent ----

kest_tabbed_window_panel_parent::kest_tabbed_window_panel_parent(wxWindow* parent, kest_tabbed_window* owner)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           "tabbed window border"),
      owner_(owner) {}

void kest_tabbed_window_panel_parent::render(kest_bitmap& bitmap) {
    bitmap.Clear(black);
    if (!owner_) return;
    bitmap.DrawEdges(KEST_EDGE_TOP | KEST_EDGE_RIGHT | KEST_EDGE_BOTTOM | KEST_EDGE_LEFT, &white, &white);
    // The selected tab joins the frame: its stretch of the top edge is opened.
    kest_tabbed_window_single_panel* open = owner_->open_tab();
    if (!open || !open->tab_button()) return;
    // The tab's rectangle and the frame's position share the parent's coordinates, so the
    // difference is a column in this bitmap. A frame at 10 and a tab at 11, 73 wide, give left 1
    // and right 73, since GetRight() is the last column inside.
    wxRect tab = open->tab_button()->GetRect();
    int32_t left = tab.GetLeft() - GetPosition().x;
    int32_t right = tab.GetRight() - GetPosition().x;
    bitmap.DrawLine(left + 2, 0, right - 3, 0, black);
    bitmap.SetPixel(left + 1, 0, black);
    bitmap.SetPixel(right - 2, 0, black);
}

// ---- tab button ----

kest_tabbed_window_tab_button::kest_tabbed_window_tab_button(wxWindow* parent, kest_tabbed_window_single_panel& panel)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, "tab button"),
      panel_(panel) {
    Bind(wxEVT_LEFT_DOWN, &kest_tabbed_window_tab_button::on_left_down, this);
}

int32_t kest_tabbed_window_tab_button::look() const { return kest_tab_look_for(selected_, panel_.unseen); }

void kest_tabbed_window_tab_button::set_selected(bool on) {
    selected_ = on;
    update_look();
}

void kest_tabbed_window_tab_button::update_look() {
    // drawn_look_ changes only in render(), so the comparison is with what was last painted, and a
    // call that changes nothing costs no repaint.
    if (look() == drawn_look_) return;
    refresh();
}

void kest_tabbed_window_tab_button::render(kest_bitmap& bitmap) {
    drawn_look_ = look();
    kest_draw_tab_button(bitmap, current_button_theme(), get_button_font(), panel_.name.c_str(), drawn_look_);
}

// The font decides the size of all the tabs, so one button's notice lays out the whole container;
// show() then repaints the current page's buttons even where their size stayed the same.
void kest_tabbed_window_tab_button::on_button_font_changed() {
    kest_tabbed_window& owner = panel_.owner();
    owner.layout();
    owner.show(owner.shown());
}

void kest_tabbed_window_tab_button::on_left_down(wxMouseEvent& event) {
    wxSize size = GetClientSize();
    int32_t page_x = kest_tab_page_button_x(size.GetWidth(), size.GetHeight());
    kest_tabbed_window_single_panel* panel = &panel_;
    // The rows match the drawn square: in a tab 20 high, 3 to 17. There is no right limit, so the
    // few columns beyond the square count as part of it.
    if (event.GetX() >= page_x && event.GetY() >= 3 && event.GetY() < size.GetHeight() - 2) {
        panel->owner().move_panel_page(panel);
    } else {
        panel->owner().tab_clicked(panel);
    }
}

// ---- paging button ----

kest_tabbed_window_paging_button::kest_tabbed_window_paging_button(wxWindow* parent, kest_tabbed_window& owner)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, "paging button"),
      owner_(owner) {
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { owner_.toggle_page(); });
}

void kest_tabbed_window_paging_button::set_page(int32_t page) {
    if (page == page_) return;
    page_ = page;
    refresh();
}

void kest_tabbed_window_paging_button::render(kest_bitmap& bitmap) {
    kest_draw_page_button(bitmap, current_button_theme(), page_ == 0);
}

// ---- one panel ----

kest_tabbed_window_single_panel::kest_tabbed_window_single_panel(kest_tabbed_window& owner, const std::string& name)
    : kest_tab_entry(name, owner.tab_set().current_page()),
      owner_(owner),
      tab_(new kest_tabbed_window_tab_button(owner.parent(), *this)) {
    // The button stays hidden until the panel is in the set and show() runs.
    tab_->Hide();
}

// The button holds a reference to this panel, so it must not outlive it.
kest_tabbed_window_single_panel::~kest_tabbed_window_single_panel() { tab_->Destroy(); }

// ---- the container ----

kest_tabbed_window::kest_tabbed_window(wxWindow* parent)
    : kest_transparent_window(parent),
      panel_parent_(new kest_tabbed_window_panel_parent(parent, this)),
      paging_(new kest_tabbed_window_paging_button(parent, *this)) {
    panel_parent_->Hide();
    paging_->Hide();
}

kest_tabbed_window::~kest_tabbed_window() {
    remove_all_tabs();
    placeholder_.reset();
    paging_->Destroy();
    panel_parent_->Destroy();
}

// Takes ownership and deletes the placeholder before. Its button is marked selected once, here,
// because show() does not set that for a panel outside the set; its place comes with the next
// layout().
void kest_tabbed_window::set_placeholder(kest_tabbed_window_single_panel* panel) {
    placeholder_.reset(panel);
    if (panel) panel->tab_button()->set_selected(true);
}

void kest_tabbed_window::add_tab_after_linkage(kest_tabbed_window_single_panel* panel,
                                               kest_tabbed_window_single_panel* ref) {
    if (!panel) return;
    // The panel is in the set even when ref is not found; only the message differs. Inserting
    // comes before layout() because the tab count sets the tab width.
    if (!tabs_.insert_after(panel, ref) && debug_level >= 1)
        debug_printf("Error in kest_tabbed_window::add_tab_after_linkage(), ref not found in tab list.\n");
    layout();
    show(shown());
}

void kest_tabbed_window::add_tab_before_linkage(kest_tabbed_window_single_panel* panel,
                                                kest_tabbed_window_single_panel* ref) {
    if (!panel) return;
    if (!tabs_.insert_before(panel, ref) && debug_level >= 1)
        debug_printf("Error in kest_tabbed_window::add_tab_before_linkage(), ref not found in tab list.\n");
    layout();
    show(shown());
}

// Selecting moves nothing, so layout() is not needed; the frame is repainted because its opening
// follows the selected tab.
void kest_tabbed_window::select_panel(kest_tabbed_window_single_panel* panel) {
    tabs_.select(panel);
    panel_parent_->refresh();
    show(shown());
}

void kest_tabbed_window::toggle_page() {
    tabs_.toggle_page();
    paging_->set_page(tabs_.current_page());
    layout();
    show(shown());
}

void kest_tabbed_window::remove_all_tabs() {
    // remove_all() empties the set and both selections before the first delete, so open_tab()
    // cannot return a panel that is being deleted.
    for (kest_tab_entry* entry : tabs_.remove_all()) delete as_panel(entry);
}

void kest_tabbed_window::clear_tabs() {
    remove_all_tabs();
    layout();
    show(shown());
}

void kest_tabbed_window::tab_clicked(kest_tabbed_window_single_panel* panel) {
    // The placeholder's button leads here too, and as it is not in the set, a click on it does
    // nothing.
    if (!tabs_.contains(panel)) return;
    select_panel(panel);
    panel->tab_button()->update_look();
}

// The remaining tabs may grow wider, hence layout(). If the moved tab was selected, the first tab
// left on the page takes over.
void kest_tabbed_window::move_panel_page(kest_tabbed_window_single_panel* panel) {
    tabs_.move_to_other_page(panel);
    layout();
    show(shown());
}

kest_tabbed_window_single_panel* kest_tabbed_window::selected_panel() const { return as_panel(tabs_.selected()); }

kest_tabbed_window_single_panel* kest_tabbed_window::open_tab() const {
    kest_tabbed_window_single_panel* selected = selected_panel();
    // After show() has run reselect(), a null selection means that the current page has no tabs.
    return selected ? selected : placeholder_.get();
}

void kest_tabbed_window::layout() {
    int32_t digits_width = 0, text_height = 0;
    kest_bitmap measure(1, 1);
    measure.GetTextExtent(get_button_font(), "01234567890123456789", &digits_width, &text_height);
    std::vector<kest_tab_entry*> current = tabs_.current_tabs();
    geometry_ = kest_compute_tab_geometry(x(), y(), width(), height(), digits_width, text_height,
                                          static_cast<int32_t>(current.size()));
    const kest_tab_geometry& g = geometry_;
    paging_->set_position_and_size(g.paging_x, g.paging_y, g.paging_size, g.paging_size);
    panel_parent_->set_position_and_size(g.parent_x, g.parent_y, g.parent_width, g.parent_height);
    auto place_content = [&](kest_tabbed_window_single_panel* panel) {
        // The margins keep the content off the frame's one-pixel border: a frame of 400 by 282
        // leaves 396 by 280 at (2, 1).
        panel->set_content_rect(2, 1, std::max(g.parent_width - 4, 1), std::max(g.parent_height - 2, 1));
    };
    if (placeholder_) {
        placeholder_->tab_button()->set_position_and_size(g.first_tab_x, g.tab_y, g.tab_width, g.tab_height);
        place_content(placeholder_.get());
    }
    // Only the current page's buttons are placed, numbered within that page; toggle_page() runs
    // layout() again for the others.
    for (size_t i = 0; i < current.size(); ++i) {
        as_panel(current[i])->tab_button()->set_position_and_size(g.tab_x(static_cast<int32_t>(i)), g.tab_y,
                                                                  g.tab_width, g.tab_height);
    }
    for (kest_tab_entry* entry : tabs_.tabs()) place_content(as_panel(entry));
    panel_parent_->refresh();
}

// The buttons and the frame are windows beside the container, not inside it, so each is shown or
// hidden here by hand. reselect() must come first, as the loop compares each entry with the
// settled selection; at most one panel's content is then visible.
void kest_tabbed_window::show(bool flag) {
    tabs_.reselect();
    panel_parent_->Show(flag);
    kest_tab_entry* selected = tabs_.selected();
    bool any_on_page = false;
    for (kest_tab_entry* entry : tabs_.tabs()) {
        kest_tabbed_window_single_panel* panel = as_panel(entry);
        if (entry->page == tabs_.current_page()) {
            any_on_page = true;
            panel->show_content(flag && entry == selected);
            panel->tab_button()->set_selected(entry == selected);
            panel->tab_button()->Show(flag);
            panel->tab_button()->refresh();
        } else {
            panel->show_content(false);
            panel->tab_button()->Hide();
        }
    }
    if (placeholder_) {
        // The placeholder stands in when the current page is empty, even if the other page has
        // tabs.
        placeholder_->show_content(flag && !any_on_page);
        placeholder_->tab_button()->Show(flag && !any_on_page);
    }
    paging_->Show(flag);
    panel_parent_->refresh();
}
