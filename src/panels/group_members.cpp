/*
 * Turns the group text into a member list and works out where each row goes. update_members()
 * feeds parse_update_line() one line at a time and stops at the first it refuses. row_geometry()
 * positions the rows and member_at() searches its result; preferred_height() computes the total
 * separately, so a change of spacing has to be made in both.
 */
#include "panels/group_members.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/words.h"

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r' || c == '\0'; }

}  // namespace

bool kest_group_members::parse_update_line(const char* line, kest_group_member* out) {
    if (!line || !out) return false;
    // The line on its own, so the word functions (which take a line feed for a
    // blank) never read the next member's numbers or name.
    size_t length = strcspn(line, "\n");
    std::string own(line, length);
    if (!own.empty() && own.back() == '\r') own.pop_back();
    if (own.empty()) return false;

    int32_t values[6] = {};
    const char* at = own.c_str();
    while (*at == ' ' || *at == '\t') ++at;
    // next_arg() steps from field to field, so after the sixth number at points to the name.
    for (int32_t i = 0; i < 6; ++i) {
        if (!at || !parse_int_arg(at, &values[i])) {
            if (debug_level >= 2) debug_printf("kest_group_display::parse_update_line() - bad value at offset %d.\n", i);
            return false;
        }
        at = next_arg(at);
    }
    if (!at || *at == '\0') {
        if (debug_level >= 2) debug_printf("kest_group_display::parse_update_line() - no name.\n");
        return false;
    }

    kest_group_member member;
    member.hp = values[0];
    member.hp_max = values[1];
    member.mana = values[2];
    member.mana_max = values[3];
    member.move = values[4];
    member.move_max = values[5];
    // The opening mark alone decides the kind; the closing one is optional and may be either
    // character, so "-Rex" and "-Rex." both give kind 2 and the name "Rex".
    if (*at == '-' || *at == '.') {
        member.kind = *at == '-' ? 2 : 1;
        ++at;
        size_t name_length = 0;
        while (!is_line_end(at[name_length])) ++name_length;
        // A closing dash or dot right before the line end is not part of the name.
        if (name_length > 0 && (at[name_length - 1] == '-' || at[name_length - 1] == '.')) --name_length;
        member.name.assign(at, name_length);
    } else {
        member.kind = 0;
        member.name = at;
    }
    member.name.resize(utf8_prefix(member.name, max_name).size());
    *out = std::move(member);
    return true;
}

bool kest_group_members::update_members(const char* text) {
    // Cleared first, so a null or unreadable text leaves an empty list, not the old one.
    members_.clear();
    if (!text) return false;
    const char* line = text;
    while (*line) {
        kest_group_member member;
        if (!parse_update_line(line, &member)) break;
        if (static_cast<int32_t>(members_.size()) >= max_members) {
            if (debug_level >= 1)
                debug_printf("Warning in kest_group_display::update_members(), more than %d members; the rest are "
                             "dropped.\n",
                             max_members);
            break;
        }
        members_.push_back(std::move(member));
        const char* end = strchr(line, '\n');
        if (!end) break;
        line = end + 1;
    }
    return !members_.empty();
}

// With row heights 24 and 13, two tall rows and one short give 48 + 13 + 3 + 7 = 71, and two tall
// alone 48 + 2 + 7 - 6 = 51. An empty list gives 1.
int32_t kest_group_members::preferred_height(const kest_group_row_heights& rows) const {
    int32_t tall = 0, short_rows = 0;
    for (const kest_group_member& member : members_) (member.kind == 0 ? tall : short_rows) += 1;
    int32_t height = tall * rows.tall + short_rows * rows.short_row + tall + short_rows + 7;
    return short_rows == 0 ? height - 6 : height;
}

std::vector<kest_group_row> kest_group_members::row_geometry(const kest_group_row_heights& rows) const {
    std::vector<kest_group_row> out;
    out.reserve(members_.size());
    int32_t y = 1;
    bool separated = false;
    for (const kest_group_member& member : members_) {
        kest_group_row row;
        // Only the first dashed row is pushed down. After two tall rows of 24, y is 51; the steps
        // of 1 and 3 put the row at 55 and its separator at 52.
        if (member.kind == 2 && !separated) {
            separated = true;
            if (!out.empty()) {
                y += 1;
                row.separator_above = true;
            }
            y += 3;
        }
        row.top = y;
        row.height = member.kind == 0 ? rows.tall : rows.short_row;
        out.push_back(row);
        y += row.height + 1;
    }
    return out;
}

int32_t kest_group_members::member_at(int32_t y, const kest_group_row_heights& rows) const {
    std::vector<kest_group_row> geometry = row_geometry(rows);
    for (size_t i = 0; i < geometry.size(); ++i) {
        // Rows run downwards, so the first one ending below y matches. A first row at 1 with
        // height 24 holds y up to 25, its gap included; a y above it also gives 0.
        if (y < geometry[i].top + geometry[i].height + 1) return static_cast<int32_t>(i);
    }
    return -1;
}
