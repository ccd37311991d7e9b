// The rules dialog's test field: a sample line typed and received.
#include <gtest/gtest.h>

#include "app/rule_preview.h"
#include "display/rule_engine.h"

namespace {

// One engine holds all the rules, and each sample is previewed twice: as typed, where only aliases
// act, and as received, where highlights, gags and cues act. So "kd rat" is sent as "kill rat" and
// "cheer", yet is shown as "kd rat" with only the rat coloured. In "spam rat" the gag wins over
// the highlight.
TEST(rule_preview, shows_what_a_sample_line_becomes) {
    kest_player_rule alias;
    alias.kind = kest_rule_kind::alias;
    alias.pattern = "kd";
    alias.text = "kill $1;cheer";
    kest_player_rule rat;
    rat.pattern = "rat";
    rat.foreground = 0xff0000;
    kest_player_rule gag;
    gag.kind = kest_rule_kind::gag;
    gag.pattern = "spam";
    gag.log_gagged = false;
    kest_player_rule cue;
    cue.kind = kest_rule_kind::cue;
    cue.pattern = "bites";
    cue.sound = "bite";
    cue.text = "Bitten";
    kest_player_rule loop;
    loop.kind = kest_rule_kind::alias;
    loop.pattern = "x";
    loop.text = "y";
    // The copy keeps the alias kind; with the texts swapped, x leads to y and back to x, which the
    // typed side refuses.
    kest_player_rule back = loop;
    back.pattern = "y";
    back.text = "x";
    kest_rule_engine engine;
    engine.set_rules({alias, rat, gag, cue, loop, back});

    const struct {
        const char* sample;
        const char* preview;
    } cases[] = {
        {"kd rat", "Typed: sends \"kill rat\", \"cheer\".\nReceived: shown as \"kd [rat](#ff0000)\"."},
        {"the rat bites", "Typed: sent as it is.\nReceived: shown as \"the [rat](#ff0000) bites\", plays \"bite\", "
                          "speaks \"Bitten\"."},
        {"spam rat", "Typed: sent as it is.\nReceived: hidden."},
        {"x", "Typed: Alias loop refused: x -> y -> x.\nReceived: shown as \"x\"."},
    };
    for (const auto& c : cases) EXPECT_EQ(kest_rule_preview(engine, c.sample), c.preview) << c.sample;
}

}  // namespace
