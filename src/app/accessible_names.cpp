#include "app/accessible_names.h"

#include <cstring>

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

#ifdef __WXGTK__
// The widget that takes the focus and the keys: for a multi-line text
// control the text view inside its scrolled window, for a drawn panel the
// drawing area. That is the object a reader lands on.
AtkObject* accessible_of(wxWindow* window) {
    if (!window) return nullptr;
    GtkWidget* widget = window->GetConnectWidget();
    if (!widget) widget = window->GetHandle();
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}
#endif

}  // namespace

void kest_set_accessible_name(wxWindow* window, const wxString& name) {
#ifdef __WXGTK__
    AtkObject* accessible = accessible_of(window);
    if (!accessible) return;
    wxScopedCharBuffer text = name.utf8_str();
    const char* old = atk_object_get_name(accessible);
    if (old && std::strcmp(old, text.data()) == 0) return;
    atk_object_set_name(accessible, text.data());
#endif
}

void kest_set_accessible_description(wxWindow* window, const wxString& description) {
#ifdef __WXGTK__
    AtkObject* accessible = accessible_of(window);
    if (!accessible) return;
    wxScopedCharBuffer text = description.utf8_str();
    const char* old = atk_object_get_description(accessible);
    if (old && std::strcmp(old, text.data()) == 0) return;
    atk_object_set_description(accessible, text.data());
#endif
}
