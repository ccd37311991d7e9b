// Builds map texts for tests: every slot starts as "no value" ('@', code 64)
// and single cells are set by grid position, so a test shows only what it changes.
#pragma once

#include <string>
#include <vector>

class map_text_fixture {
public:
    map_text_fixture()
        : vertical_(12, std::string(11, '@')), horizontal_(11, std::string(12, '@')),
          low_(12, std::string(12, '@')), high_(12, std::string(12, '@')), rooms_(11, std::string(44, '@')) {}

    // Link and room values are stored as code - 64; crossings as code & 0x3F.
    map_text_fixture& vertical_link(int x, int y, int v) { return put(vertical_[y / 2], (x - 1) / 2, v); }
    map_text_fixture& horizontal_link(int x, int y, int v) { return put(horizontal_[(y - 1) / 2], x / 2, v); }
    map_text_fixture& crossing(int x, int y, int low, int high) {
        low_[y / 2][x / 2] = static_cast<char>(0x40 | low);
        high_[y / 2][x / 2] = static_cast<char>(0x40 | high);
        return *this;
    }
    map_text_fixture& room(int x, int y, int d0, int d1, int d2, int d3) {
        std::string& row = rooms_[(y - 1) / 2];
        int at = (x - 1) / 2 * 4;
        row[at] = static_cast<char>(64 + d0);
        row[at + 1] = static_cast<char>(64 + d1);
        row[at + 2] = static_cast<char>(64 + d2);
        row[at + 3] = static_cast<char>(64 + d3);
        return *this;
    }

    // The rows of every section in order, for tests that edit single lines.
    std::vector<std::string> rows() const {
        std::vector<std::string> all;
        for (const auto* section : {&vertical_, &horizontal_, &low_, &high_, &rooms_})
            all.insert(all.end(), section->begin(), section->end());
        return all;
    }
    static std::string join(char movement, const std::vector<std::string>& rows, const std::string& separator = "\n",
                            const std::string& tail = "") {
        std::string text(1, movement);
        for (size_t i = 0; i < rows.size(); ++i) text += (i ? separator : "") + rows[i];
        return text + tail;
    }
    // level 0: no level character.
    std::string text(char movement = '@', char level = 0) const {
        return join(movement, rows(), "\n", level ? std::string("\n") + level : "");
    }

    // Row indexes of the sections' first rows in rows().
    static constexpr int section_1 = 0, section_2 = 12, section_2a = 23, section_2b = 35, section_3 = 47;

private:
    map_text_fixture& put(std::string& row, int slot, int v) {
        row[slot] = static_cast<char>(64 + v);
        return *this;
    }
    std::vector<std::string> vertical_, horizontal_, low_, high_, rooms_;
};
