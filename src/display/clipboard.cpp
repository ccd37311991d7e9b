#include "display/clipboard.h"

#include <string>

#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/debug_log.h"
#include "core/words.h"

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

}  // namespace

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
            destination = wxString::FromUTF8(std::string(utf8_prefix(utf8, clipboard_max_bytes)).c_str());
            result = 1;
        }
    }
    wxTheClipboard->Close();
    return result;
}

void set_clipboard_data(const char* text, kest_selection which) {
    wxLogNull quiet;
    selection_in_use selection(which);
    wxString wide = wxString::FromUTF8(std::string(utf8_prefix(text ? text : "", clipboard_max_bytes)).c_str());
    if (!open_clipboard_with_retries()) {
        if (debug_level >= 2) debug_printf("Error in set_clipboard_data(), unable to open clipboard.\n");
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(wide));
    wxTheClipboard->Close();
}
