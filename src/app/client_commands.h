// process_command_line: the single entry for typed lines, menu commands and
// button commands. A line is echoed (when typed), then its first word is
// matched against the client's own commands in table order; the first match
// runs. Anything else goes to the server while connected; while disconnected
// only "connect" (and its synonyms) and "quit"/"exit" mean something, and
// everything else is ignored.
//
// Matching: a row with a minimum length n takes any case-insensitive prefix
// of its word of at least n characters, or the whole word; a row with 0
// takes only the whole word. A row with two words matches either.
//
// Lines that came from the server (buttons, popups, "config" events) never run
// a command that opens or writes files: such a line is dropped with a warning
// in the debug log. Typed lines keep the full command set.
#pragma once

#include <cstddef>
#include <cstdint>

class kest_command_host;
class kest_command_line_model;

// Where a line came from.
enum class kest_command_origin {
    player,  // typed, a menu, a key of the client's own
    server,  // a command string the server supplied
};

class kest_command_dispatcher;

// One row of the command table.
struct kest_client_command {
    enum scope_kind { any_state, while_disconnected };

    const char* words;   // one word, or two separated by a blank
    int32_t min_length;  // 0: the whole word only
    scope_kind scope;
    bool touches_files;  // opens, writes or deletes files, or starts a process
    void (*run)(kest_command_dispatcher& dispatcher, const char* line, const char* arguments);
};

extern const kest_client_command kest_client_commands[];
extern const int32_t kest_client_command_count;

class kest_command_dispatcher {
public:
    // A typed line longer than this is cut (the session adds the line feed).
    static constexpr size_t max_command_bytes = 5998;
    static constexpr int32_t separator_width = 73;

    kest_command_dispatcher(kest_command_host& host, kest_command_line_model& editor);

    // echo is 1 for lines the player typed, 0 for menus, function keys and internal callers.
    void process_command_line(const char* line, int32_t echo,
                              kest_command_origin origin = kest_command_origin::player);

    // The first table row whose word matches, or null.
    static const kest_client_command* find_command(const char* word, bool connected);

    kest_command_host& host() { return host_; }
    kest_command_line_model& editor() { return editor_; }
    bool line_wrap() const { return line_wrap_; }
    void set_line_wrap(bool on) { line_wrap_ = on; }

    // The break (0x03) and abort (0x1a) sent to the server, then the main display follows again.
    void send_break();
    void send_abort();

private:
    void echo_line(const char* line);
    // One line after alias expansion: a client command, else sent while connected.
    void run_line(const char* line, kest_command_origin origin);
    void send_to_server(const char* line);

    kest_command_host& host_;
    kest_command_line_model& editor_;
    bool line_wrap_ = true;
};
