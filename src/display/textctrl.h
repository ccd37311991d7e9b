// kest_textctrl: the scrollback text window. The text, wrapping, scrolling,
// selection and flashes live in kest_textctrl_model; this class is the wx
// side: the vertical scroll bar child "scrollBar", mouse events, the
// clipboard and primary selection, the context menu (right button: Copy,
// Select All, Find...), and two 60 ms timers (selection autoscroll and colour flash)
// that run only while they have work.
#pragma once

#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <memory>

#include "display/textctrl_model.h"
#include "panels/embedded_window.h"
#include "panels/font.h"

class kest_textctrl : public kest_embedded_window, public kest_textctrl_model {
public:
    kest_textctrl(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~kest_textctrl() override;

    void on_layout(bool size_changed) override;
    void render(kest_bitmap& bitmap) override;
    void on_text_font_changed() override;
    // Re-wraps all text.
    void relayout() override;

    void set_scrollbar_visible(bool on);
    bool scrollbar_visible() const { return scroll_bar_shown_; }

protected:
    void repaint() override;
    void scroll_bar_changed(int32_t position, int32_t thumb, int32_t range, int32_t page) override;
    void put_on_clipboard(const std::string& text) override;
    void put_on_primary_selection(const std::string& text) override;
    void capture_mouse() override;
    void release_mouse() override;
    void start_autoscroll_timer() override;
    void start_flash_timer() override;
    // The text font in bold, made when bold text is first drawn.
    const kest_glyph_table* bold_font() override;

private:
    void on_mouse(wxMouseEvent& event);
    void on_capture_lost(wxMouseCaptureLostEvent& event);
    void on_context_menu(wxContextMenuEvent& event);
    void show_context_menu();
    void on_scroll(wxScrollEvent& event);
    void on_autoscroll_timer(wxTimerEvent& event);
    void on_flash_timer(wxTimerEvent& event);

    wxScrollBar* scroll_bar_;
    bool scroll_bar_shown_ = true;
    wxTimer autoscroll_timer_;
    wxTimer flash_timer_;
    std::unique_ptr<kest_font> bold_font_;
};
