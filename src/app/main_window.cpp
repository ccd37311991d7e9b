/*
 * Runs the client's main window: it builds the panels, then drives the network, notices, speech,
 * layout and exit from a tick on the GUI thread. OnTimer and the sleeper both lead to run_tick,
 * which takes its steps in a fixed order and ends in pace_loop, where the next wait is chosen.
 * Several event handlers just leave a flag or a request, such as layout_dirty or
 * focus_to_input_pending_, for a later tick to carry out. Layout runs from layout_input through
 * kest_mw_compute_layout to apply_layout. The methods at the end let the configuration act on the
 * window, which stays attached to ZConfig until its destructor.
 */
#include "app/main_window.h"
#include "app/player_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "app/audio_mw.h"
#include "app/confirm_dialogs.h"
#include "app/embedded_images.h"
#include "app/gui_timer.h"
#include "app/kest_wx.h"
#include "app/loop_sleeper.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/screen_reader_mode.h"
#include "app/screen_reader_views.h"
#include "app/main_window_geometry.h"
#include "app/command_host_mw.h"
#include "app/session_window_mw.h"
#include "app/shutdown_signals.h"
#include "app/soundpack_start.h"
#include "app/web_link.h"
#include "automap/automap_display.h"
#include "automap/automap_frame.h"
#include "display/channel_window.h"
#include "display/session_log.h"
#include "panels/group_display.h"
#include "panels/command_button.h"
#include "panels/direction_buttons.h"
#include "panels/fkey_buttons.h"
#include "panels/hint_buttons.h"
#include "app/popup_manager.h"
#include "config/system_config.h"
#include "app/screen_reader_mode.h"
#include "app/speech_route.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "display/transliterate.h"
#include "core/clock.h"
#include "core/event_scheduler.h"
#include "core/gui_timer.h"
#include "net/loop_pacer.h"
#include "net/main_loop.h"
#include "net/socket_world.h"
#include "panels/bitmap_image.h"
#include "panels/shared_fonts.h"
#include "panels/themes.h"

namespace {

kest_mw* the_main_window = nullptr;

constexpr int gui_tick_period_ms = 20;

// The logo keeps its transparency, so it is converted here rather than through kest_bitmap_to_image.
wxBitmap to_wx_bitmap_with_alpha(const kest_bitmap* image) {
    // A missing or empty image gives an invalid bitmap; draw_logo tests for that with IsOk() and
    // draws the host name alone.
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

config_font font_of(const kest_font& font) {
    config_font out;
    // Configuration files hold ASCII only.
    out.face_name = transliterate_to_ascii(std::string(font.GetFaceName().utf8_str().data()), 200);
    out.point_size = font.GetPointSize();
    return out;
}

}  // namespace

// Null before the window's constructor has begun and after its destructor, so callers test the
// result.
kest_mw* kest_main_window() { return the_main_window; }

// The order here matters: panels first, then the configuration that acts on them, then the event
// bindings, the timers, and last the session with its first connection. Code reached during
// construction has to cope with members that are still null.
kest_mw::kest_mw(const wxString& title, const wxPoint& position, const wxSize& size)
    : kest_frame(title, position, size), main_loop_timer_(this, main_loop_timer_id), save_timer_(this, save_timer_id) {
    the_main_window = this;
    set_main_notice_queue(&notices_);
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    audio_ = std::make_unique<kest_mw_audio>();
    input_window = new kest_input_window(this, "main input window");
    main_display = new kest_main_ansi_display(this, wxID_ANY, wxSize(size.GetWidth() / 2, size.GetHeight() / 2));
    main_display->SetName("main display");
    output_display = main_display;
    player_rules_ = make_player_rules();
    create_channel_window_and_group();
    create_automap();
    create_status_panels();

    create_button_bars();
    menu_bar_ = kest_mw_build_menu_bar(*this);
    SetMenuBar(menu_bar_);
    set_check(zconfig_check_item::screen_reader_support, client_system_config().screen_reader_support != 0);
    create_popup_manager();
    if (screen_reader_mode()) screen_reader_views_ = std::make_unique<kest_screen_reader_views>(*this);
    // The dialogs need the input window's dispatcher. If the cast fails, dialogs_ stays null and
    // the exit commands skip the question.
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) {
        dialogs_ = std::make_unique<kest_confirm_dialogs>(this, input->dispatcher());
    }
    ZConfig& config = ZConfig::instance();
    // Attached before the apply calls, so that the settings they pass on have a window to reach.
    config.attach_view(this);
    config.apply_fonts();
    config.apply_all();
    select_palette(config.get_font_colors_setting());
    set_button_theme_color(config.get_current_theme());
    set_radio(zconfig_radio_group::button_colour, ZConfig::radio_value(zconfig_radio_group::button_colour,
                                                                       config.get_current_theme()));
    set_radio(zconfig_radio_group::background_colour,
              ZConfig::radio_value(zconfig_radio_group::background_colour, config.get_current_background_theme()));
    set_radio(zconfig_radio_group::background_style,
              ZConfig::radio_value(zconfig_radio_group::background_style, config.get_theme_bg_setting()));
    set_radio(zconfig_radio_group::font_colours,
              ZConfig::radio_value(zconfig_radio_group::font_colours, config.get_font_colors_setting()));

    create_speech();
    apply_automap_visibility();
    SetBackgroundColour(*wxBLACK);
    input_window->SetFocus();
    logo_image_ = to_wx_bitmap_with_alpha(embedded_logo_image);
    logo_font_ = wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true);
    ::set_tooltips_enabled(config.get_button_tooltips() != 0);

    Bind(wxEVT_TIMER, &kest_mw::OnTimer, this, main_loop_timer_id);
    Bind(wxEVT_TIMER, &kest_mw::on_save_timer, this, save_timer_id);
    Bind(wxEVT_CLOSE_WINDOW, &kest_mw::OnClose, this);
    Bind(wxEVT_PAINT, &kest_mw::on_paint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});  // the paint covers everything
    Bind(wxEVT_LEFT_DOWN, &kest_mw::on_mouse, this);
    Bind(wxEVT_SET_FOCUS, &kest_mw::on_focus, this);
    Bind(wxEVT_CHILD_FOCUS, &kest_mw::on_child_focus, this);
    Bind(wxEVT_MENU, &kest_mw::on_menu, this, kest_mw_first_menu_id, kest_mw_first_menu_id + kest_mw_menu_item_count);

    // Opens the gate for OnTimer and notify_of_resize, which return early until now because the
    // panels they work on might not exist.
    constructed_ = true;
    layout_dirty = true;
    // Started before the sleeper is made: the sleeper begins with rhythm_running_ set and takes
    // the timer as already repeating.
    main_loop_timer_.Start(main_loop_period_ms, wxTIMER_CONTINUOUS);
    sleeper_ = std::make_unique<kest_loop_sleeper>(
        main_loop_timer_, [this] { run_tick(); },
        [this](bool key) {
            if (key) typing_.key(kest_time_us());
        });
    // The hook is a static function without a window pointer; it looks the window up when its work
    // reaches the GUI thread.
    kest_event_scheduler::instance().set_wake_hook(wake_from_any_thread);
    set_gui_timer_period(gui_tick_period_ms);
    save_timer_.Start(save_period_ms, wxTIMER_CONTINUOUS);
    audio_->start_with_window();

    // Last, when every panel exists: the session, and the first connection at once.
    session_ = std::make_unique<kest_mw_session>(*this);
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) input->host().attach_session(session_.get());
    session_->connect_to_server(0);
    kest_mw_start_soundpack_updater();
}

// Takes things down in roughly the reverse order of their making. What holds a pointer to an
// object is told to let go before that object is destroyed: the wake hook, the input host's
// session, the display's observers and rules, the configuration's view and the notice queue.
kest_mw::~kest_mw() {
    kest_event_scheduler::instance().set_wake_hook(nullptr);
    // The sleeper refers to main_loop_timer_ and calls back into this window, so it goes while
    // both are whole. From here on wake_loop and pace_loop find it null and do nothing.
    sleeper_.reset();
    main_loop_timer_.Stop();
    save_timer_.Stop();
    // The input host keeps a plain pointer to the session, so it is cleared before the session is
    // destroyed.
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) input->host().attach_session(nullptr);
    session_.reset();
    if (session_log_) {
        // The display must stop reporting text to the log before the log stops.
        if (main_display) main_display->set_text_observer(nullptr);
        session_log_->stop();
    }
    if (speech_) main_display->remove_line_observer(speech_.get());
    speech_.reset();
    if (main_display) main_display->set_line_rules(nullptr, nullptr);
    destroy_button_bars();
    audio_.reset();
    ZConfig::instance().attach_view(nullptr);
    set_main_notice_queue(nullptr);
    // Cleared only if it still names this window, so a window made later keeps its own
    // registration.
    if (the_main_window == this) the_main_window = nullptr;
}

// --- the tick ---

void kest_mw::OnTimer(wxTimerEvent&) {
    if (!constructed_) {
        if (debug_level >= 2) debug_printf("kest_mw::OnTimer() - constructor not finished?\n");
        return;
    }
    run_tick();
}

// One pass of the main loop, started by the repeating timer, by the end of a sleep or by a ready
// socket. Network input comes before notices, speech and layout, so what it changes is dealt with
// in the same pass.
void kest_mw::run_tick() {
    // This just starts the countdown; run_shutdown_step, near the end of this same tick, advances
    // it.
    if (take_shutdown_request()) system_shutdown_handler();
    if (focus_to_input_pending_) {
        if (input_window) input_window->SetFocus();
        focus_to_input_pending_ = false;
    }
    // A key typed since the last tick shows before any game text is taken in.
    typing_.run_tick(
        kest_time_us(), [this] { if (input_window) input_window->Update(); },
        [](int64_t budget_us) { server_main_loop(budget_us); });
    if (screen_reader_views_) screen_reader_views_->tick();
    if (session_) session_->game().tick_reconnect();
    show_pending_notice();
    tick_session_log();
    if (speech_) speech_->tick();
    open_pending_url();
    // Resizes and settings may ask for a layout several times between ticks; the flag folds those
    // requests into one.
    if (layout_dirty) {
        layout();
        Refresh(true);
        layout_dirty = false;
    }
    // The last step may have destroyed the window (Destroy() only schedules it).
    run_shutdown_step();
    // Runs last because it judges what the steps above left undone, such as a dirty layout or a
    // queued notice.
    pace_loop();
}

// Collects the reasons to keep ticking, lets the pacer choose between the rhythm and a sleep, and
// hands the choice to the sleeper. The sleeper is null until the constructor has made it and once
// the destructor has begun, and then there is nothing to pace.
void kest_mw::pace_loop() {
    if (!sleeper_) return;
    kest_socket_wait_set sockets;
    kest_socket_world_wait_set(sockets);
    kest_loop_demand demand;
    // One true term is enough to count as busy. A dirty layout or a queued notice, for instance,
    // is handled by a tick and makes no socket ready, so a sleep would leave it waiting for an
    // unrelated event.
    demand.busy = sockets.busy || kest_main_loop_intake_left_over() || shutdown_.running() || layout_dirty ||
                  focus_to_input_pending_ || notices_.pending() ||
                  // Screen reader mode refreshes its views and speech from every tick.
                  screen_reader_views_ || speech_ || (session_ && session_->game().reconnect().pending());
    demand.next_event_us = kest_event_scheduler::instance().next_due_us();
    kest_loop_wait wait = kest_loop_pacer::after_tick(kest_time_us(), demand);
    // The main loop is told the same wait the sleeper is about to use: 0 on the rhythm, otherwise
    // sleep_ms, so a 500 ms sleep is announced as 500.
    kest_main_loop_plan_wait(wait.rhythm ? 0 : wait.sleep_ms);
    sleeper_->after_tick(wait, sockets);
}

void kest_mw::wake_loop() {
    if (sleeper_) sleeper_->wake();
}

bool kest_mw::loop_asleep() const { return sleeper_ && sleeper_->asleep(); }

void kest_mw::wake_from_any_thread() {
    // On the GUI thread the tick that follows sees the work; the toolkit
    // event that may have added it has woken the loop already.
    if (wxIsMainThread() || !wxTheApp) return;
    // CallAfter queues the lambda for the GUI thread, where the sleeper may be touched. The window
    // is looked up when the lambda runs, since it may have been destroyed in between.
    wxTheApp->CallAfter([] {
        if (kest_mw* window = kest_main_window()) window->wake_loop();
    });
}

// Takes from the queue once per tick. If something is still pending afterwards, pace_loop counts
// the loop as busy, so the next tick follows on the rhythm.
void kest_mw::show_pending_notice() {
    kest_string_buffer text;
    if (!notices_.take(text)) return;
    main_display->scroll_to_end();
    main_display->reset_colors();
    write_notice_text("\n");
    write_notice_text(text.text());
    main_display->update_scroll_bar_if_dirty();
    main_display->refresh();
}

void kest_mw::open_pending_url() {
    kest_string_buffer url;
    kest_string_buffer notice;
    // The order of the conditions carries the meaning: the notice appears only if an address was
    // waiting, the browser was started for it, and the request came with a text.
    if (take_pending_url(url, &notice) && open_web_link(url.text()) && notice.length() > 0) show_notice(notice.text());
}

// Advances the exit countdown by one tick and acts on the step it reports; on most ticks of a
// running client that is none.
void kest_mw::run_shutdown_step() {
    switch (shutdown_.tick()) {
    case kest_shutdown_countdown::step::none:
        break;
    case kest_shutdown_countdown::step::requested_exit:
        // The state is saved before Destroy(), while the windows whose geometry is stored still
        // exist.
        audio_->stop_at_exit();
        save_character_state();
        Destroy();
        break;
    case kest_shutdown_countdown::step::forced_exit:
        // No static destructors while windows may still exist; quick_exit
        // still runs the handlers a test process registers to notice it.
        fflush(nullptr);
        // The flush has to come first, because quick_exit does not promise to write out open stdio
        // buffers.
        std::quick_exit(0);
    }
}

void kest_mw::on_save_timer(wxTimerEvent&) { save_character_state(); }

// Shared by the save timer, the requested exit and the final close. The file is written last, so
// that the geometry gathered just before can go into it.
void kest_mw::save_character_state() {
    kest_mw_store_geometry(*this);
    if (popup_manager) popup_manager->save_all_geometry();
    ZConfig::instance().save_character_config_file();
}

// Nothing closes here. The countdown starts, pace_loop stays on the rhythm while it runs, and
// run_shutdown_step ends the program.
void kest_mw::system_shutdown_handler() {
    if (debug_level >= 2) debug_printf("kest_mw system_shutdown_handler.\n");
    shutdown_.start();
}

// Without the dialogs (no input window) there is nothing to ask with.
void kest_mw::verify_program_exit() {
    if (dialogs_) dialogs_->confirmation().verify_program_exit();
    else system_shutdown_handler();
}

void kest_mw::menu_file_save_and_quit() {
    if (dialogs_) dialogs_->confirmation().menu_file_save_and_quit();
    else system_shutdown_handler();
}

void kest_mw::menu_file_disconnect() {
    // Without the dialogs a disconnect request does nothing, unlike an exit request, which goes
    // ahead unasked.
    if (dialogs_) dialogs_->confirmation().menu_file_disconnect();
}

void kest_mw::verify_disconnect() {
    if (dialogs_) dialogs_->confirmation().verify_disconnect();
}

void kest_mw::OnClose(wxCloseEvent& event) {
    if (debug_level >= 2) debug_printf("kest_mw::OnClose\n");
    // A close that can be refused becomes the exit question and the window stays, unless the
    // countdown's value() is 1. A close that cannot be vetoed goes straight on to saving and
    // Destroy().
    if (shutdown_.value() != 1 && event.CanVeto()) {
        event.Veto();
        verify_program_exit();
        return;
    }
    if (debug_level >= 2) debug_printf("kest_mw::OnClose() final\n");
    save_character_state();
    fflush(nullptr);
    Destroy();
}

// --- layout ---

void kest_mw::notify_of_resize() {
    if (!constructed_) {
        if (debug_level >= 2)
            debug_printf("kest_mw::notify_of_resize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
        return;
    }
    wxSize size = GetClientSize();
    // The toolkit may report one size twice; a repeat of the remembered size needs no new layout.
    if (size.GetWidth() == saved_width && size.GetHeight() == saved_height) {
        if (debug_level >= 2) debug_printf("kest_mw::notify_of_resize() - ignoring double resize.\n");
        return;
    }
    // A zero width or height is not remembered. After 800x600, a report of 0x0 leaves 800x600
    // saved, and layout_input passes that on beside the client size, so the computation still has
    // the last real size at hand.
    if (size.GetWidth() != 0 && size.GetHeight() != 0) {
        saved_width = size.GetWidth();
        saved_height = size.GetHeight();
    }
    layout();
    Refresh(true);
    // This layout also covers a request left for the next tick, so the flag is cleared to avoid
    // doing it twice.
    layout_dirty = false;
}

// Copies the settings, the client size and the panels' own sizes into one plain structure, so that
// kest_mw_compute_layout needs no window. A new setting that affects placement has to be added
// here to have an effect.
kest_mw_layout_input kest_mw::layout_input() const {
    const ZConfig& config = ZConfig::instance();
    kest_mw_layout_input in;
    wxSize size = GetClientSize();
    in.client_width = size.GetWidth();
    in.client_height = size.GetHeight();
    in.saved_width = saved_width;
    in.saved_height = saved_height;
    in.current_layout = config.get_current_layout();
    in.login_state = login_state;
    in.automap_display = config.get_automap_display() != 0;
    in.automap_docked = config.get_automap_docked() != 0;
    if (automap_display) {
        // This size hides the client size of the same name for the length of the block; the client
        // size has been stored by then.
        wxSize size = automap_display->own_size();
        in.automap_width = size.GetWidth();
        in.automap_height = size.GetHeight();
    }
    in.group_status_display = config.get_group_status_display();
    if (group_display) in.group_height = group_display->preferred_height();
    in.direction_button_enable = config.get_direction_button_enable() != 0;
    in.hint_button_enable = config.get_hint_button_enable() != 0;
    in.fkey_button_display = config.get_fkey_button_display() != 0;
    in.popup_display = config.get_popup_display() != 0;
    in.status_bar = config.get_status_bar() != 0;
    in.input_height = config.get_input_height();
    in.hpbar_enable = config.get_hpbar_enable() != 0;
    in.enemy_hpbar_enable = config.get_enemy_hpbar_enable() != 0;
    in.exp_display = config.get_exp_display() != 0;
    in.channel_window_enable = config.get_channel_window_enable() != 0;
    in.channel_window_height = config.get_channel_window_height();
    button_bar_sizes(in);
    // Sizes of panels that do not exist yet stay 0; their places are still kept.
    return in;
}

void kest_mw::layout() {
    redraw_background();
    kest_mw_layout_result result = kest_mw_compute_layout(layout_input());
    apply_layout(result);
}

// Puts the computed rectangles into effect. A panel that does not exist is skipped, so this can
// run with part of the window missing.
void kest_mw::apply_layout(const kest_mw_layout_result& result) {
    place_status_panels(result);
    place_button_bars(result);
    kest_mw_placement main = result.main_display;
    // The review view may change the rectangle, so the main display has to be placed from the
    // returned one and not from the result.
    if (screen_reader_views_) main = screen_reader_views_->place_review_view(main);
    main_display->set_position_and_size(main.x, main.y, main.width, main.height);
    // A new size wraps the text differently, so the view is brought back to the newest line.
    main_display->scroll_to_end();
    place_automap(result.automap);
    place_channel_window_and_group(result);
    // When the input window is not placed it keeps its previous position and size; the rectangle
    // must not be used then.
    if (input_window && result.input_window.placed) {
        const kest_mw_placement& in = result.input_window;
        input_window->SetSize(in.x, in.y, in.width, in.height);
    }
}

// --- background and logo ---

void kest_mw::redraw_background() {
    const ZConfig& config = ZConfig::instance();
    int32_t style = config.get_theme_bg_setting();
    int32_t colour = config.get_current_background_theme();
    // The style and colour of the last drawing are remembered, because a theme change needs a new
    // drawing even when the size is the same.
    bool theme_changed = style != drawn_bg_style_ || colour != drawn_bg_colour_;
    wxSize size = GetClientSize();
    kest_mw_background_plan plan =
        kest_mw_plan_background(background_ != nullptr, background_ ? background_->width() : 0,
                                background_ ? background_->height() : 0, size.GetWidth(), size.GetHeight(),
                                theme_changed);
    if (plan.action == kest_mw_background_plan::keep) {
        if (plan.exact_size_unchanged && debug_level >= 2) debug_printf("kest_mw::redraw_background() - no change.\n");
        return;
    }
    // A new bitmap is made only for recreate. Other actions that get this far draw again into the
    // existing one.
    if (plan.action == kest_mw_background_plan::recreate) background_ = std::make_unique<kest_bitmap>(plan.width, plan.height);
    // draw_background is given nothing but the bitmap, so colour and style have to be set before
    // the call.
    set_background_theme_color(colour);
    set_background_style(style);
    draw_background(*background_);
    // Converted once per drawing, so that a repaint only has to copy the finished bitmap to the
    // screen.
    background_wx_ = wxBitmap(kest_bitmap_to_image(*background_));
    drawn_bg_style_ = style;
    drawn_bg_colour_ = colour;
}

void kest_mw::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The background is made by the first layout; a paint that comes earlier has nothing to draw.
    if (!background_) {
        if (debug_level >= 2) debug_printf("Error in kest_mw::repaint_handler() - no background image?\n");
        return;
    }
    dc.DrawBitmap(background_wx_, 0, 0, false);
    draw_logo(dc);
}

void kest_mw::draw_logo(wxDC& dc) {
    dc.SetFont(logo_font_);
    wxString host = wxString::FromUTF8(kest_web_host());
    wxCoord text_width = 0, text_height = 0;
    dc.GetTextExtent(host, &text_width, &text_height);
    int32_t image_width = logo_image_.IsOk() ? logo_image_.GetWidth() : 0;
    int32_t image_height = logo_image_.IsOk() ? logo_image_.GetHeight() : 0;
    wxSize size = GetClientSize();
    // The placement is kept in logo_ because on_mouse tests clicks against it, so the clickable
    // area is where the logo was last painted.
    logo_ = kest_mw_place_logo(ZConfig::instance().get_current_layout(), size.GetWidth(), size.GetHeight(),
                               image_width, image_height, text_width, text_height);
    if (logo_image_.IsOk()) dc.DrawBitmap(logo_image_, logo_.image_x, logo_.image_y, true);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(*wxBLACK);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(host, logo_.text_x, logo_.text_y);
}

// One browser open per click on the logo, however the pointer moves while the button is held.
void kest_mw::on_mouse(wxMouseEvent& event) {
    event.Skip();
    // A click on the background between the panels takes the keyboard focus
    // with it; typing must go on in the input line (set on the next tick, after
    // the toolkit has finished moving the focus).
    focus_to_input_pending_ = true;
    if (!kest_mw_logo_hit(logo_, event.GetX(), event.GetY())) return;
    kest_string_buffer address;
    kest_make_web_address(address, kest_web_host(), 0, "/?zc");
    open_link_with_notice(address.text(), "Opening the main Ormhold web page in your browser...");
}

// --- focus ---

void kest_mw::on_focus(wxFocusEvent&) {
    if (debug_level >= 2) debug_printf("main window got focus\n");
    // The focus moves now and again on the next tick, in case the toolkit is still in the middle
    // of its own focus change.
    if (input_window) input_window->SetFocus();
    focus_to_input_pending_ = true;
}

// A click into a panel that takes no typing (the text displays, bars, the
// map) moved the keyboard focus there: the next tick hands it back to the
// input line, so typing never goes nowhere. Popup windows are frames of
// their own and keep their focus.
void kest_mw::on_child_focus(wxChildFocusEvent& event) {
    event.Skip();
    note_find_target(wxWindow::FindFocus());
    // If no window has the focus, FindFocus() is null and so is the cast, and the focus also
    // returns to the input line. A text control keeps it, so typing there is not cut short.
    if (!dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) focus_to_input_pending_ = true;
}

// Returns 1 when the focus was moved and 0 when it was left alone. The walk goes from the window
// up through its parents. Reaching this window sends the focus to the input line; reaching a
// floating frame first ends the walk with 0.
int kest_mw::transfer_focus_main(wxWindow* window) {
    if (!window) {
        if (debug_level >= 2) debug_printf("Error in transfer_focus_main() - null w?\n");
        return 0;
    }
    if (debug_level >= 2) debug_printf("transfer_focus_main()\n");
    for (wxWindow* step = window; step; step = step->GetParent()) {
        if (step == this) {
            if (input_window) input_window->SetFocus();
            focus_to_input_pending_ = true;
            return 1;
        }
        // A click inside a popup window leaves the focus there.
        auto* frame = dynamic_cast<wxFrame*>(step);
        if (frame && (frame->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT)) return 0;
    }
    // The walk met neither this window nor a floating frame, so the window belongs to some other
    // one; its direct parent takes the focus if there is one.
    if (wxWindow* parent = window->GetParent()) {
        parent->SetFocus();
        return 1;
    }
    return 0;
}

// --- notices ---

void kest_mw::begin_notice() {
    // Leaves the notice open: the caller adds its text with write_notice_text and then updates the
    // scroll bar and refreshes the display.
    main_display->scroll_to_end();
    main_display->reset_colors();
    write_notice_text("\n");
}

// The display call sits between begin_client_text and end_client_text because speech_ also
// observes the display's lines and has to tell the client's own text from the game's. The text
// then goes to speech through notice(), unless quiet_depth_ is above 0.
void kest_mw::write_notice_text(const char* text) {
    if (!text) return;
    if (speech_) speech_->begin_client_text();
    main_display->xdisplay_own_text(text, static_cast<int32_t>(strlen(text)));
    if (!speech_) return;
    speech_->end_client_text();
    if (quiet_depth_ == 0) speech_->notice(text);
}

// Writes at once, for callers on the GUI thread, with a blank line before the text and a line end
// after it. Queued notices go through show_pending_notice instead.
void kest_mw::show_notice(const char* text) {
    main_display->scroll_to_end();
    main_display->reset_colors();
    write_notice_text("\n\n");
    write_notice_text(text);
    write_notice_text("\n");
    main_display->update_scroll_bar_if_dirty();
    main_display->refresh();
}

// --- menu work ---

void kest_mw::on_menu(wxCommandEvent& event) {
    const kest_mw_menu_item* item = kest_mw_menu_item_for_id(event.GetId());
    // has_component is asked before the handler runs, so a handler can use the part its item names
    // without testing for it. An unknown id or an item without a handler does nothing.
    if (item && item->handler && has_component(item->needs)) item->handler(*this, item->value);
}

bool kest_mw::has_component(kest_mw_needs needs) const {
    switch (needs) {
    case kest_mw_needs::nothing: return true;
    case kest_mw_needs::input_window: return input_window != nullptr;
    case kest_mw_needs::automap: return automap_display != nullptr;
    case kest_mw_needs::audio: return audio_ != nullptr;
    case kest_mw_needs::status_bar: return status_bar != nullptr;
    case kest_mw_needs::vital_bars: return status_display != nullptr;
    case kest_mw_needs::group_display: return group_display != nullptr;
    case kest_mw_needs::channel_window: return channel_window != nullptr;
    case kest_mw_needs::button_themes:
    case kest_mw_needs::theme_painter: return true;
    // The popup manager fills the menu, so it comes right after the menu bar.
    case kest_mw_needs::popup_buttons: return button_host_ != nullptr;
    case kest_mw_needs::fkey_buttons: return fkey_manager != nullptr;
    case kest_mw_needs::direction_buttons: return direction_buttons != nullptr;
    case kest_mw_needs::hint_buttons: return hint_buttons != nullptr;
    case kest_mw_needs::font_faces: return true;
    // Asks for the mode and not for speech_, so the answer does not depend on whether the speech
    // object exists.
    case kest_mw_needs::speech: return screen_reader_mode();
    default: return false;  // the rest are not part of this build yet
    }
}

void kest_mw::save_logfile() {
    wxFileDialog dialog(this, "Save Logfile", "", "", "Save as HTML|*.html|Save as Plain Text|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    // The filter index follows the order of the wildcard list above: 0 is HTML and 1 is plain
    // text, so reordering the list means changing this test.
    save_log_to_file(dialog.GetPath().utf8_str().data(), dialog.GetFilterIndex() == 1);
}

// Returns true only if the whole log was written and the file closed without error. Success and
// failure are both reported in the main display.
bool kest_mw::save_log_to_file(const char* path, bool plain) {
    kest_string_buffer message;
    FILE* file = fopen(path, "wb");
    bool ok = false;
    if (!file) {
        message.append("\n\nError - unable to open file '").append(path).append("'.\nLogfile was not saved!\n\n");
    } else {
        // Lines carry their arrival times while the displays show them.
        bool times = ZConfig::instance().get_timestamps() != 0;
        ok = plain ? main_display->write_plain_log(file, times)
                   : main_display->render_get_html_color(file, time(nullptr), times);
        // fclose stands first so that the file is closed even after a failed write. Its result
        // counts too, because buffered data may reach the disk only at that point.
        ok = fclose(file) == 0 && ok;
        if (ok) {
            message.append(plain ? "\n\nPlain text log saved to file '" : "\n\nHTML log saved to file '")
                .append(path)
                .append("'.\n\n");
        } else {
            // A full disk must not be reported as a saved log.
            message.append("\n\nError - unable to write file '").append(path).append("'.\nLogfile was not saved!\n\n");
        }
    }
    write_notice_text(message.text());
    main_display->update_scroll_bar_if_dirty();
    main_display->refresh();
    return ok;
}

// The notice comes last; written earlier, it would be cleared along with the text.
void kest_mw::clear_scrollback() {
    main_display->clear_ansi_text();
    if (channel_window) channel_window->clear_channels();
    if (screen_reader_views_) screen_reader_views_->clear();
    show_notice("Scrollback cleared.");
}

void kest_mw::change_text_font_size(int32_t delta) {
    int32_t points = get_text_font().GetPointSize() + delta;
    // A size below 3 points is refused and the font stays: at 3 points a delta of -1 gives 2 and
    // returns here, before anything is stored.
    if (points < 3) return;
    set_text_font_size(points);
    main_display->scroll_to_end();
    ZConfig::instance().set_font_from(text_font_in_use());
}

void kest_mw::choose_text_font() {
    wxFont chosen;
    if (ask_for_font(get_text_font(), chosen)) apply_chosen_text_font(chosen);
}

void kest_mw::choose_button_font() {
    wxFont chosen;
    if (ask_for_font(get_button_font(), chosen)) apply_chosen_button_font(chosen);
}

// Returns true only when the user confirmed and the chosen font is valid; callers must not use
// chosen otherwise.
bool kest_mw::ask_for_font(const wxFont& current, wxFont& chosen) {
    wxFontData data;
    data.SetInitialFont(current);
    data.EnableEffects(false);  // colour and underline are the display's own
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    chosen = dialog.GetFontData().GetChosenFont();
    return chosen.IsOk();
}

void kest_mw::apply_chosen_text_font(const wxFont& chosen) {
    set_text_font_face_and_size(chosen.GetFaceName(), chosen.GetPointSize());
    main_display->scroll_to_end();
    // Stores the font actually in use and not the chosen one, because a face the system lacks
    // leaves the old face in place.
    ZConfig::instance().set_font_from(text_font_in_use());
    layout_dirty = true;
}

void kest_mw::apply_chosen_button_font(const wxFont& chosen) {
    set_button_font_face_and_size(chosen.GetFaceName(), chosen.GetPointSize());
    ZConfig::instance().set_button_font_from(button_font_in_use());
    layout_dirty = true;  // the button bars ask for new sizes
}

// Menu items and the logo are clicked inside toolkit events: the browser starts on the next tick.
void kest_mw::open_link_with_notice(const char* address, const char* notice) { open_url(address, notice); }

// The input line and status bar join these once they exist.
void kest_mw::paste_into_input() {
    // The cast gives null for a missing input window as well as for one of another type, so in
    // both cases the call does nothing. The two setters below rely on the same.
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) input->manual_clipboard_paste();
}

void kest_mw::set_editor_keypad_walking(bool on) {
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) input->set_keypad_walking(on);
}

void kest_mw::set_editor_pushthrough(bool on) {
    if (auto* input = dynamic_cast<kest_input_window*>(input_window)) input->set_pushthrough(on);
}


// --- the configuration's window side ---

config_font kest_mw::text_font_in_use() const { return font_of(get_text_font()); }
config_font kest_mw::button_font_in_use() const { return font_of(get_button_font()); }

void kest_mw::set_check(zconfig_check_item item, bool on) {
    int id = kest_mw_menu_id_for_check(item);
    // Items of a missing part (speech outside screen reader mode) are not in the menus.
    if (id >= 0 && menu_bar_ && menu_bar_->FindItem(id)) menu_bar_->Check(id, on);
    // Some settings have an effect beyond their check mark. It is applied here, outside the menu
    // test, so it happens even without a menu item.
    if (item == zconfig_check_item::group_status_inverted_bars && group_display) group_display->set_inverted_bars(on);
    if (item == zconfig_check_item::speech_game_text || item == zconfig_check_item::speech_channels ||
        item == zconfig_check_item::speech_unfocused)
        apply_speech_settings();
}

void kest_mw::set_radio(zconfig_radio_group group, int32_t value) {
    int id = kest_mw_menu_id_for_radio(group, value);
    // Checking one radio item makes the toolkit clear the others of its group, so they need no
    // calls of their own. A value without a menu item gives a negative id and is skipped.
    if (id >= 0 && menu_bar_) menu_bar_->Check(id, true);
    if (group == zconfig_radio_group::group_display && group_display) group_display->set_display_mode(value);
}

// The leading :: picks the free function; without it the method would call itself without end.
void kest_mw::set_tooltips_enabled(bool on) { ::set_tooltips_enabled(on); }
void kest_mw::set_compact_font(bool on) { set_text_font_tight_lines(on); }
void kest_mw::set_url_hotlinking(bool on) { kest_textctrl_set_url_detection(on); }
// The main display and the channel tabs (popups keep their plain lists).
void kest_mw::show_timestamps(bool on) {
    if (main_display) main_display->set_timestamps_shown(on);
    if (channel_window) channel_window->set_timestamps_shown(on);
}

void kest_mw::set_split_scrollback(bool on) {
    if (main_display) main_display->set_split_view(on);
    if (channel_window) channel_window->set_split_view(on);
}

void kest_mw::set_scrollback_lines(int32_t lines) { kest_textctrl_set_line_limit(lines); }
void kest_mw::select_palette(int32_t font_colors_setting) {
    if (main_display) main_display->set_palette(font_colors_setting);
    if (channel_window) channel_window->set_palette(font_colors_setting);
}

// A stored face the system lacks leaves the face in use; the size applies either way.
void kest_mw::apply_text_font(const config_font& wanted) {
    set_text_font_face_and_size(wxString::FromUTF8(wanted.face_name.c_str()), wanted.point_size);
}
void kest_mw::apply_button_font(const config_font& wanted) {
    set_button_font_face_and_size(wxString::FromUTF8(wanted.face_name.c_str()), wanted.point_size);
}

void kest_mw::show_main_scrollbar(bool shown) {
    // kest_main_ansi_display::on_layout compares the bar with the configured value, so a state
    // that differs from the configuration lasts only until the next layout.
    if (main_display) main_display->set_scrollbar_visible(shown);
}

void kest_mw::apply_button_theme(int32_t colour_code) {
    set_button_theme_color(colour_code);
    Refresh(true);
}

// Both arguments are ignored: redraw_background reads style and colour from ZConfig, so the
// configuration must hold the new values before this is called. With unchanged values and size it
// may keep the old drawing.
void kest_mw::apply_background(int32_t, int32_t) {
    redraw_background();
    Refresh(true);
}
