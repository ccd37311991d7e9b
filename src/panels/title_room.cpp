/*
 * Measures with an explicitly passed font, so the given window's own font does not affect the
 * result; an empty title still yields 130 pixels.
 */
#include "panels/title_room.h"

#include <wx/settings.h>
#include <wx/window.h>

namespace {
constexpr int title_bar_buttons = 130;  // close, minimise and the bar's padding
}  // namespace

int kest_title_bar_width(const wxWindow& window, const wxString& title) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    int width = 0, height = 0;
    window.GetTextExtent(title, &width, &height, nullptr, nullptr, &font);
    return width + title_bar_buttons;
}
