// The group's member list as the server sends it in the "group" tag: one
// member per line, six numbers then the name. A plain class with no window;
// kest_group_display shows it and group_painter.h draws it.
//
// Line format: "hp hp_max mana mana_max move move_max name". A name written
// between dots (".Rex.") is a short row (kind 1), one between dashes
// ("-Rex-") a short row listed after a separator (kind 2); any other name is
// a full member with three bars (kind 0). Lines end at a line feed; a
// carriage return before it is dropped. Numbers are read only within their
// own line and saturate at the int32 range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct kest_group_member {
    int32_t hp = 0, hp_max = 0;
    int32_t mana = 0, mana_max = 0;
    int32_t move = 0, move_max = 0;
    int32_t kind = 0;  // 0 full (tall row), 1 between dots, 2 between dashes (both short rows)
    std::string name;  // at most max_name bytes, cut between UTF-8 characters
};

// Row heights in pixels, from the button font: tall = 2 H - 6, short = H - 2
// with H the height of "Abcdefg" (24 and 13 before the font is measured).
struct kest_group_row_heights {
    int32_t tall = 24;
    int32_t short_row = 13;
};

// One drawn row: its top and height in pixels.
struct kest_group_row {
    int32_t top = 0;
    int32_t height = 0;
    bool separator_above = false;  // the separator line sits on row top - 3
};

class kest_group_members {
public:
    // A longer list is cut here (the rest of the lines are logged and dropped).
    static constexpr int32_t max_members = 32;
    static constexpr size_t max_name = 5999;  // bytes

    // Parses one line (up to a line feed or the end of the text). False, and
    // nothing stored, for an empty line, a field that is not a number (logged
    // as "bad value at offset N", N 0..5) or a line with no name (logged).
    static bool parse_update_line(const char* line, kest_group_member* out);

    // Replaces the list from the tag's text: members are taken line by line
    // until the text ends or a line gives none. False when the first line gave
    // none (the list is then empty).
    bool update_members(const char* text);
    void clear_members() { members_.clear(); }

    const std::vector<kest_group_member>& members() const { return members_; }
    bool empty() const { return members_.empty(); }

    // a tall and i short rows: a x tall + i x short + a + i + 7, minus 6 when i is 0.
    int32_t preferred_height(const kest_group_row_heights& rows) const;
    // Where each member's row is drawn, in list order. Rows start at y = 1, one
    // pixel apart; the first kind-2 member is pushed down 3 pixels, and 1 more
    // with a separator line when it is not the first row.
    std::vector<kest_group_row> row_geometry(const kest_group_row_heights& rows) const;
    // The member whose row (or the gap below it) holds y, or -1 below the last row.
    int32_t member_at(int32_t y, const kest_group_row_heights& rows) const;

private:
    std::vector<kest_group_member> members_;
};
