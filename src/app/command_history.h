// Named command history lists. Each connection state ("disconnected",
// "connected", "logged_in") keeps its own list, so after a reconnect and a
// login the earlier game commands come back with Up.
//
// A list of N entries: entry 0 is always empty, entry 1 holds the line being
// edited, entries 2 .. N - 1 the lines sent, newest first. Entries are wide
// text (characters, not bytes). Lookups are index operations; a send shifts
// at most N - 2 entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class kest_history_list {
public:
    // Fewer than 2 entries count as 2; a null or empty name becomes "default".
    kest_history_list(const char* name, int32_t entries);

    const std::string& name() const { return name_; }
    int32_t limit() const { return limit_; }
    // Entries that exist now (at least 2: the empty entry 0 and the edited line).
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    // Empty text for an index that does not exist.
    const std::wstring& entry(int32_t index) const;

    // Puts a sent line into entry 2, unless entry 2 already holds exactly that
    // text; the oldest entry drops out at the limit. Then index 1, entry 1 empty.
    void add_sent_line(const std::wstring& line);
    // Sets entry 1 (the line being edited).
    void set_edited_line(const std::wstring& line);
    // The first sent line, from entry `from` towards older ones, that holds
    // part (exact comparison); -1 when none does.
    int32_t find_older(const std::wstring& part, int32_t from) const;

    int32_t index = 1;  // the entry the editor shows; 1 is the line being edited

private:
    std::string name_;
    int32_t limit_;
    std::vector<std::wstring> entries_;
};

// The history lists of one editor and which of them is current.
class kest_command_history {
public:
    static constexpr int32_t editor_entries = 100;

    // Starts with the current list "disconnected", whose entry 2 is "connect"
    // so that Up before connecting recalls it.
    explicit kest_command_history(int32_t entries = editor_entries);

    // Makes the named list current (exact comparison), creating it at the
    // front when it does not exist; each list keeps its own index.
    void select_history_list(const char* name);

    kest_history_list& current() { return *current_; }
    const kest_history_list& current() const { return *current_; }
    int32_t list_count() const { return static_cast<int32_t>(lists_.size()); }

    // Up and Down on the line being edited: text is what the editor holds now.
    // The result is the text to show, or false when the index did not move (Up)
    // — Down always yields a text (empty at entry 0).
    bool older(const std::wstring& text, std::wstring* shown);
    std::wstring newer(const std::wstring& text);

private:
    int32_t entries_;
    std::vector<std::unique_ptr<kest_history_list>> lists_;
    kest_history_list* current_ = nullptr;
};
