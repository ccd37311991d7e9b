/*
 * Runs the client's main loop from a repeating window timer and paints a centred logo on a plain
 * background. Each timer tick picks up a pending shutdown request, runs the main loop once, then
 * advances the shutdown countdown. The countdown decides when the configuration is saved and the
 * window destroyed, or the process ended outright. Closing the window normally only starts that
 * countdown.
 */
#include "app/placeholder_frame.h"

#include <cstdio>
#include <unistd.h>

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include "app/embedded_images.h"
#include "app/kest_wx.h"
#include "app/shutdown_signals.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "net/main_loop.h"

namespace {

constexpr int main_loop_period_ms = 20;
constexpr int gui_tick_period_ms = 20;
const wxColour background(28, 18, 10);

wxBitmap to_wx_bitmap(const kest_bitmap* image) {
    // A missing or empty image gives an invalid bitmap, which OnPaint() detects with IsOk() and
    // skips.
    if (!image || image->width() <= 0 || image->height() <= 0) return wxBitmap();
    wxImage out(image->width(), image->height());
    out.InitAlpha();
    for (int32_t y = 0; y < image->height(); ++y) {
        for (int32_t x = 0; x < image->width(); ++x) {
            kest_rgb c = image->GetPixel(x, y);
            out.SetRGB(x, y, c.red, c.green, c.blue);
            out.SetAlpha(x, y, static_cast<unsigned char>(image->GetAlpha(x, y)));
        }
    }
    return wxBitmap(out);
}

}  // namespace

kest_placeholder_frame::kest_placeholder_frame()
    : wxFrame(nullptr, wxID_ANY, "Ormhold", wxDefaultPosition, wxSize(984, 728)), main_loop_timer(this) {
    // wxAutoBufferedPaintDC requires this background style; OnPaint() therefore has to clear the
    // whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    logo = to_wx_bitmap(embedded_logo_image);
    Bind(wxEVT_TIMER, &kest_placeholder_frame::OnTimer, this, main_loop_timer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &kest_placeholder_frame::OnClose, this);
    Bind(wxEVT_PAINT, &kest_placeholder_frame::OnPaint, this);
    main_loop_timer.Start(main_loop_period_ms, wxTIMER_CONTINUOUS);
    set_gui_timer_period(gui_tick_period_ms);
    constructor_finished = true;
}

void kest_placeholder_frame::system_shutdown_handler() {
    if (debug_level >= 2) debug_printf("kest_mw system_shutdown_handler.\n");
    shutdown_countdown.start();
}

void kest_placeholder_frame::OnTimer(wxTimerEvent&) {
    if (!constructor_finished) {
        if (debug_level >= 2) debug_printf("kest_mw::OnTimer() - constructor not finished?\n");
        return;
    }
    // The request is taken before tick(), so a countdown started here already advances in this
    // same timer event.
    if (take_shutdown_request()) system_shutdown_handler();

    server_main_loop();

    switch (shutdown_countdown.tick()) {
    case kest_shutdown_countdown::step::none:
        break;
    case kest_shutdown_countdown::step::requested_exit:
        // Stopping audio and storing the popup places join here as they arrive.
        ZConfig::instance().save_character_config_file();
        Destroy();
        break;
    case kest_shutdown_countdown::step::forced_exit:
        // _exit() skips the stdio cleanup, so buffered output would be lost without this flush.
        fflush(nullptr);
        _exit(0);
    }
}

void kest_placeholder_frame::OnClose(wxCloseEvent& event) {
    if (debug_level >= 2) debug_printf("kest_mw::OnClose\n");
    // A close that can be refused is turned into the countdown. One that cannot, or one arriving
    // when the countdown stands at 1, saves and destroys the window here.
    if (shutdown_countdown.value() != 1 && event.CanVeto()) {
        // Nothing needs confirming yet: go straight to the ordered shutdown.
        event.Veto();
        system_shutdown_handler();
        return;
    }
    if (debug_level >= 2) debug_printf("kest_mw::OnClose() final\n");
    ZConfig::instance().save_character_config_file();
    fflush(nullptr);
    Destroy();
}

void kest_placeholder_frame::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (logo.IsOk()) {
        wxSize size = GetClientSize();
        // Centres the logo: in a client area 900 wide, a logo 300 wide starts at x = 300.
        dc.DrawBitmap(logo, (size.x - logo.GetWidth()) / 2, (size.y - logo.GetHeight()) / 2, true);
    }
}
