/*
 * Decodes the map text in one forward pass, with a table of sections deciding which cells each
 * character fills. The reader's position is shared by all its methods and only moves forward:
 * read() takes the sections in table order, read_section() finds the start of each row, and
 * read_row() hands single slots to read_slot(). When the text runs out early, the cells filled so
 * far are kept.
 */
#include "automap/map_text_decoder.h"

#include "core/debug_log.h"

const kest_automap_cell kest_automap_grid::empty_{};

// Compares every field of every cell, including those that have no role at that cell's parity.
bool kest_automap_grid::operator==(const kest_automap_grid& other) const {
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (!(cells_[y][x] == other.cells_[y][x])) return false;
        }
    }
    return true;
}

namespace {

enum class section_kind { vertical_links, horizontal_links, crossings_low, crossings_high, rooms };

struct section_info {
    section_kind kind;
    const char* name;
    int32_t rows;
    int32_t first_y;  // rows are at first_y, first_y + 2, ...
    int32_t slots;    // slots per row
    int32_t first_x;  // slots are at first_x, first_x + 2, ...
    int32_t width;    // characters per slot
};

// The order is that of the text, and crossings_low must precede crossings_high, which adds its
// bits to the value already stored. The largest coordinate reached is 22, which matters because
// the grid's at() does not check its range.
const section_info sections[] = {
    {section_kind::vertical_links, "1", 12, 0, 11, 1, 1},
    {section_kind::horizontal_links, "2", 11, 1, 12, 0, 1},
    {section_kind::crossings_low, "2a", 12, 0, 12, 0, 1},
    {section_kind::crossings_high, "2b", 12, 0, 12, 0, 1},
    {section_kind::rooms, "3", 11, 1, 11, 1, 4},
};

void report_bogus(const char* section, int32_t code) {
    if (debug_level >= 2) {
        debug_printf("Error in kest_automap_renderer::display_socket_data() - bogus char '%d' found in section %s.\n",
                     code, section);
    }
}

class map_text_reader {
public:
    map_text_reader(const char* text, int32_t length, kest_automap_grid& grid)
        : text_(text), length_(length), grid_(grid) {}

    kest_map_text_result read() {
        kest_map_text_result result;
        // The caller has cleared the grid already, so an empty or null text yields an empty map.
        if (length_ <= 0 || !text_) return result;
        result.movement = byte(pos_++);
        for (const section_info& section : sections) {
            if (!read_section(section)) return result;
        }
        skip_newlines();
        if (pos_ < length_) result.level = byte(pos_);
        return result;
    }

private:
    // The cast keeps codes above 127 positive where char is signed.
    int32_t byte(int32_t at) const { return static_cast<unsigned char>(text_[at]); }
    bool at_line_end() const { return pos_ >= length_ || text_[pos_] == '\n'; }
    void skip_newlines() {
        while (pos_ < length_ && text_[pos_] == '\n') ++pos_;
    }

    // False when the text ended before the section did.
    bool read_section(const section_info& section) {
        for (int32_t row = 0; row < section.rows; ++row) {
            skip_newlines();
            if (pos_ >= length_) {
                report_bogus(section.name, 0);
                return false;
            }
            read_row(section, section.first_y + 2 * row);
        }
        return true;
    }

    void read_row(const section_info& section, int32_t y) {
        for (int32_t slot = 0; slot < section.slots; ++slot) {
            // The newline is left unread; the next row's skip_newlines() consumes it.
            if (at_line_end()) return;
            int32_t x = section.first_x + 2 * slot;
            if (!read_slot(section, grid_.at(x, y))) return;
        }
        if (at_line_end()) return;
        report_bogus(section.name, byte(pos_));
        while (!at_line_end()) ++pos_;
    }

    // False when a room group was cut short (the row ends there).
    bool read_slot(const section_info& section, kest_automap_cell& cell) {
        // Reads without a bounds check, relying on read_row() having tested for the line end.
        int32_t code = byte(pos_++);
        switch (section.kind) {
        case section_kind::vertical_links:
        case section_kind::horizontal_links:
            // The character D, code 68, gives 4, which the painter draws as a wall; @ gives 0, no
            // barrier.
            cell.v = code - 64;
            return true;
        case section_kind::crossings_low:
            cell.v = code & 0x3F;
            return true;
        case section_kind::crossings_high:
            cell.v |= (code & 0x3F) << 16;
            return true;
        case section_kind::rooms:
            break;
        }
        int32_t* values[4] = {&cell.d0, &cell.d1, &cell.d2, &cell.d3};
        *values[0] = code - 64;
        for (int32_t i = 1; i < 4; ++i) {
            // A group cut before its third character leaves d2 at zero, so the room counts as
            // absent even though d0 was stored.
            if (at_line_end()) return false;
            *values[i] = byte(pos_++) - 64;
        }
        return true;
    }

    const char* text_;
    int32_t length_;
    kest_automap_grid& grid_;
    int32_t pos_ = 0;
};

}  // namespace

kest_map_text_result kest_decode_map_text(const char* text, int32_t length, kest_automap_grid& grid) {
    grid.clear();
    return map_text_reader(text, length, grid).read();
}
