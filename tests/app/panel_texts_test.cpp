// The panels' state as a screen reader reads it, from the real panel models.
#include <gtest/gtest.h>

#include "app/panel_texts.h"
#include "panels/status_bar_model.h"
#include "panels/vital_bars.h"

TEST(PanelTexts, VitalBarsReadAsTheyAreLabelled) {
    kest_vital_bars bars;
    bars.set_vitals(150, 300, 40, 80, 90, 90);
    // 425 reads as 42%: the value counts tenths of a percent, and the last digit is dropped.
    bars.set_exp_values({425});
    EXPECT_EQ(kest_vitals_text(bars), "hp: 150/300, mana: 40/80, move: 90/90");
    EXPECT_EQ(kest_experience_text(bars), "exp: 42%");
    EXPECT_EQ(kest_enemy_text(bars), "No enemy");
    bars.set_enemy("a training dummy", 75);
    EXPECT_EQ(kest_enemy_text(bars), "Enemy: a training dummy, 75%");
    // Clearing must bring back the text used before any enemy was set, not leave the old name or
    // percentage behind.
    bars.clear_enemy();
    EXPECT_EQ(kest_enemy_text(bars), "No enemy");
}

TEST(PanelTexts, GroupAndStatusBar) {
    kest_group_member rex;
    rex.name = "Rex";
    rex.hp = 10, rex.hp_max = 20, rex.mana = 5, rex.mana_max = 10, rex.move = 3, rex.move_max = 3;
    // Copied so that only name and health differ; the 0 health below must still be printed as
    // 0/20.
    kest_group_member ann = rex;
    ann.name = "Ann";
    ann.hp = 0;
    EXPECT_EQ(kest_group_text({}), "No group");
    EXPECT_EQ(kest_group_text({rex, ann}),
              "Rex: hp 10/20, mana 5/10, move 3/3; Ann: hp 0/20, mana 5/10, move 3/3");

    kest_status_bar_model bar;
    // Parts that were never set are left out, so a new model gives an empty text.
    EXPECT_EQ(kest_status_bar_text(bar), "");
    bar.set_time_text("It is dusk; the sky is clear.");
    EXPECT_EQ(kest_status_bar_text(bar), "It is dusk; the sky is clear.");
    // The ping is joined with a comma even after a full stop.
    bar.set_ping(42);
    EXPECT_EQ(kest_status_bar_text(bar), "It is dusk; the sky is clear., ping 42 ms");
}
