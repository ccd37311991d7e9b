// The ANSI and tilde interpreter with the display model behind it, fed runs
// of either markup, palette changes, suspension, clearing and the saved logs.
// Text that reaches the view is never empty and holds only tabs, line feeds
// and the bytes the interpreter passes (28..126).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

#include "display/ansi_display_model.h"
#include "fuzz_support.h"

namespace {

// Turns each input into a row count and a series of calls on one display model, whose output goes
// to a view that checks what it is given. The model lives for the whole input, so markup split
// between two calls, or text sent while updates are suspended, can be tried too. Rules are checked
// inside the view's callbacks and again after each call. The log file is opened once at start-up
// and shared by all inputs.
class checking_view : public kest_ansi_text_view {
public:
    void view_set_colors(uint32_t foreground, uint32_t background) override {
        // Colours are packed into 24 bits, so a value such as 0x1000000 fails.
        FUZZ_CHECK(foreground <= 0xffffff && background <= 0xffffff);
    }
    void view_add_text(const char* text, int32_t length) override {
        FUZZ_CHECK(length > 0);
        for (int32_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Byte 27, the escape that opens an ANSI sequence, fails here while 28 passes, so an
            // escape that leaks into the text is caught.
            FUZZ_CHECK(c == '\t' || c == '\n' || (c >= 28 && c <= 126));
        }
    }
    void view_clear_text() override {}
    void view_show_last_line() override {}
    int32_t view_visible_rows() override { return rows; }

    int32_t rows = 1;
};

FILE* null_file = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    null_file = fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    checking_view view;
    view.rows = input.ConsumeIntegralInRange<int32_t>(1, 200);
    kest_ansi_display_model model(view);

    // Every pass takes at least one byte for the operation number, so the loop ends.
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 9)) {
        case 0:
        case 1:
        case 2: {
            std::string text = input.ConsumeRandomLengthString(3000);
            model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
            break;
        }
        case 3:
        case 4: {
            std::string text = input.ConsumeRandomLengthString(3000);
            model.display_tilde_text(text.data(), static_cast<int32_t>(text.size()));
            break;
        }
        case 5: model.set_palette(input.ConsumeIntegral<int32_t>()); break;
        case 6: model.set_ansi_codes(input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>()); break;
        case 7:
            // Suspend and resume need not pair up: an input may resume first, suspend twice or end
            // while suspended.
            if (input.ConsumeBool())
                model.suspend_updates();
            else
                model.resume_updates();
            break;
        case 8: model.clear_ansi_text(); break;
        case 9:
            if (input.ConsumeBool())
                FUZZ_CHECK(model.render_get_html_color(null_file, 0));
            else
                FUZZ_CHECK(model.write_plain_log(null_file));
            break;
        }
        FUZZ_CHECK(model.current_color() <= 0xffffff);
    }
    return 0;
}
