#include "app/desktop.h"

#include <cstring>
#include <string>

#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/debug_log.h"

namespace {

constexpr int clipboard_attempts = 300;
constexpr int clipboard_retry_ms = 10;
constexpr size_t clipboard_max_bytes = 500000;

bool open_clipboard_with_retries() {
    for (int attempt = 0; attempt < clipboard_attempts; ++attempt) {
        if (wxTheClipboard->Open()) return true;
        wxMilliSleep(clipboard_retry_ms);
    }
    return false;
}

// Points the toolkit's clipboard at one selection for a while; the clipboard
// proper is what everything else expects, so it is restored afterwards.
class selection_in_use {
public:
    explicit selection_in_use(kest_selection which) {
        wxTheClipboard->UsePrimarySelection(which == kest_selection::primary);
    }
    ~selection_in_use() { wxTheClipboard->UsePrimarySelection(false); }
    selection_in_use(const selection_in_use&) = delete;
    selection_in_use& operator=(const selection_in_use&) = delete;
};

// Cuts UTF-8 text at most at max bytes without splitting a character.
std::string cut_utf8(const char* text, size_t max) {
    size_t n = strlen(text);
    if (n <= max) return std::string(text, n);
    while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xc0) == 0x80) --max;
    return std::string(text, max);
}

}  // namespace

bool get_display_size(wxWindow* window, int* width, int* height) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    wxRect geometry = display.GetGeometry();
    int w = geometry.GetWidth();
    int h = geometry.GetHeight();
    bool ok = true;
    if (w <= 0) {
        if (debug_level >= 1)
            debug_printf("Error in OnInit(), got bogus screen/display xsize of %d.  Setting to 640.\n", w);
        w = 640;
        ok = false;
    }
    if (h <= 0) {
        if (debug_level >= 1)
            debug_printf("Error in OnInit(), got bogus screen/display ysize of %d.  Setting to 480.\n", h);
        h = 480;
        ok = false;
    }
    if (debug_level >= 2) debug_printf("OnInit(), got screen/display size of %d, %d.\n", w, h);
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}

int get_clipboard_data(wxString& destination, kest_selection which) {
    wxLogNull quiet;  // the toolkit's own error boxes stay away; restored on every return
    selection_in_use selection(which);
    if (!open_clipboard_with_retries()) {
        if (debug_level >= 2) debug_printf("Error in get_clipboard_data(), unable to open clipboard.\n");
        return 0;
    }
    int result = 0;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) {
            // utf8_str() of a temporary string points into that string's own
            // conversion, gone at the end of the expression: copy it out whole.
            std::string utf8 = data.GetText().utf8_string();
            destination = wxString::FromUTF8(cut_utf8(utf8.c_str(), clipboard_max_bytes).c_str());
            result = 1;
        }
    }
    wxTheClipboard->Close();
    return result;
}

void set_clipboard_data(const char* text, kest_selection which) {
    wxLogNull quiet;
    selection_in_use selection(which);
    wxString wide = wxString::FromUTF8(cut_utf8(text ? text : "", clipboard_max_bytes).c_str());
    if (!open_clipboard_with_retries()) {
        if (debug_level >= 2) debug_printf("Error in set_clipboard_data(), unable to open clipboard.\n");
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(wide));
    wxTheClipboard->Close();
}
