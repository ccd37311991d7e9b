// The player's rules on any input: the bytes up to the first NUL are a rule
// file (as export and import read it), the rest is game text fed through the
// display model with those rules, and each of its lines typed through the
// aliases. Whatever the rules, the text shown together with the lines the
// gags reported is exactly what the model shows without rules, and an alias
// expansion stays within its limits.
#include <cstring>
#include <string>
#include <vector>

#include "config/player_rule.h"
#include "config_fuzz_support.h"
#include "display/ansi_display_model.h"
#include "display/rule_engine.h"

namespace {

std::string file_path;

// Records the text a view receives; a gag listener adds the hidden lines in place.
class transcript_view : public kest_ansi_text_view, public kest_line_rule_listener {
public:
    void view_set_colors(uint32_t, uint32_t) override {}
    void view_add_text(const char* text, int32_t length) override { text_.append(text, static_cast<size_t>(length)); }
    void view_clear_text() override { text_.clear(); }
    void view_show_last_line() override {}
    int32_t view_visible_rows() override { return 3; }
    void play_cue_sound(const std::string&) override {}
    void speak_cue(const std::string&) override {}
    void line_gagged(std::string_view line, bool) override {
        text_.append(line);
        text_ += '\n';
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    file_path = fuzz::set_up_config_directory() + "/rules.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t file_size = nul ? static_cast<size_t>(nul - data) : size;
    fuzz::write_file(file_path, data, file_size);
    std::vector<kest_player_rule> rules;
    std::string error;
    if (!load_player_rules_file(file_path.c_str(), rules, error)) FUZZ_CHECK(!error.empty());

    kest_rule_engine engine;
    engine.set_rules(rules);
    std::string text = nul ? std::string(reinterpret_cast<const char*>(nul + 1), size - file_size - 1) : "";

    transcript_view with_rules, without_rules;
    kest_ansi_display_model ruled(with_rules), plain(without_rules);
    ruled.set_line_rules(&engine, &with_rules);
    // In two batches, so a line may be held across them.
    size_t half = text.size() / 2;
    for (kest_ansi_display_model* model : {&ruled, &plain}) {
        model->xdisplay_ansi_text(text.data(), static_cast<int32_t>(half));
        model->xdisplay_ansi_text(text.data() + half, static_cast<int32_t>(text.size() - half));
    }
    FUZZ_CHECK(with_rules.text() == without_rules.text());

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> commands;
        std::string message;
        auto result = engine.expand_alias(std::string_view(text).substr(start, end - start), commands, message);
        FUZZ_CHECK((result == kest_rule_engine::alias_result::refused) == !message.empty());
        FUZZ_CHECK(result == kest_rule_engine::alias_result::expanded || commands.empty());
        start = end + 1;
    }
    return 0;
}
