/*
 * Keeps a read-only text control in step with lines_, which decides what changes. New text enters
 * lines_ first, and a posted update() then applies the difference; focus puts the model on hold
 * and its loss releases it.
 */
#include "app/review_view.h"

#include "app/accessible_names.h"

kest_review_view::kest_review_view(wxWindow* parent, size_t max_lines)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL, wxDefaultValidator, accessible_name),
      lines_(max_lines) {
    kest_set_accessible_name(this, accessible_name);
    Bind(wxEVT_SET_FOCUS, &kest_review_view::on_focus, this);
    Bind(wxEVT_KILL_FOCUS, &kest_review_view::on_focus, this);
}

void kest_review_view::line_completed(std::string_view plain_line) {
    lines_.add(plain_line);
    schedule_update();
}

void kest_review_view::show_open_line(std::string_view plain_text) {
    lines_.set_open_line(plain_text);
    if (lines_.has_waiting()) schedule_update();
}

void kest_review_view::clear_lines() {
    lines_.clear();
    Clear();
}

void kest_review_view::schedule_update() {
    // Lines that arrive before the posted call runs share it. While held nothing is posted,
    // because on_focus does so at release.
    if (update_scheduled_ || lines_.held()) return;
    update_scheduled_ = true;
    CallAfter([this] { update(); });
}

void kest_review_view::update() {
    // Cleared before the early return, or an update posted just before the focus came would block
    // later ones.
    update_scheduled_ = false;
    kest_review_update change = lines_.take_update();
    if (change.empty()) return;
    if (change.remove_tail_characters > 0) {
        long end = GetLastPosition();
        Remove(end - static_cast<long>(change.remove_tail_characters), end);
    }
    if (change.remove_characters > 0) Remove(0, static_cast<long>(change.remove_characters));
    // Appending moves the caret to the end, where a reader coming back starts.
    if (!change.append.empty()) AppendText(wxString::FromUTF8(change.append));
}

void kest_review_view::on_focus(wxFocusEvent& event) {
    bool focused = event.GetEventType() == wxEVT_SET_FOCUS;
    lines_.set_held(focused);
    if (!focused && lines_.has_waiting()) schedule_update();
    // Lets the native control handle its own focus change too.
    event.Skip();
}
