#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/toolkit_environment.h"

namespace {

std::optional<std::string> gdk_gl() {
    const char* value = getenv("GDK_GL");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// The toolkit sees GL switched off while it opens the display; the player's
// own setting wins, and programs started later inherit the environment as it was.
TEST(toolkit_environment, gl_is_off_while_the_display_opens_and_the_player_setting_is_kept) {
    const std::optional<std::string> player_settings[] = {std::nullopt, std::string("always"), std::string("")};
    for (const std::optional<std::string>& player : player_settings) {
        if (player) setenv("GDK_GL", player->c_str(), 1);
        else unsetenv("GDK_GL");
        prepare_toolkit_environment();
        EXPECT_EQ(gdk_gl(), player ? player : std::optional<std::string>("disable"));
        restore_toolkit_environment();
        EXPECT_EQ(gdk_gl(), player);
        restore_toolkit_environment();  // a second call changes nothing
        EXPECT_EQ(gdk_gl(), player);
    }
    unsetenv("GDK_GL");
}
