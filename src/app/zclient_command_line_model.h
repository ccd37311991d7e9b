// The client's command line: what the editor does with the wheel, a sent
// line, keypad walking and the special keys (the table in command_keys.h),
// acting on the main window through the command host and sending lines
// through the dispatcher.
#pragma once

#include <memory>

#include "app/client_commands.h"
#include "app/command_line_model.h"

class kest_command_host;

class zclient_command_line_model : public kest_command_line_model {
public:
    static constexpr int32_t wheel_lines = 3;

    explicit zclient_command_line_model(kest_command_host& host);

    kest_command_dispatcher& dispatcher() { return dispatcher_; }

    // The special key's effect once the table has named it; public for the tests of each effect.
    int32_t run_special_action(const kest_special_key_result& action, kest_editor_state& state);

protected:
    int32_t wheel_scroll(int32_t notches) override;
    int32_t send_line_hook(const std::string& line) override;
    int32_t keypad_walk(int32_t code, bool repeat) override;
    int32_t special_key(const kest_key_event& event, kest_editor_state& state) override;
    bool clipboard_text(std::wstring* text) override;

private:
    void follow_main_display();
    void copy_or_break(kest_editor_state& state);
    void escape(kest_editor_state& state);
    void toggle_feature(int32_t number);

    kest_command_host& host_;
    kest_command_dispatcher dispatcher_;
};
