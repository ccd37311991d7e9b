/*
 * Loads, holds and saves the machine-wide settings as one XML file. Loading checks the first line,
 * then hands the reader down from the file level to load_xml_system_config and
 * load_window_geometry_list, which write straight into the members. The setters change a member
 * and call save_system_config_file, which rewrites the whole file. That needs file_name, so
 * load_system_config_file has to be called before a save can succeed, even if the file does not
 * exist yet.
 */
#include "config/system_config.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/config_directory.h"
#include "config/replacement_file.h"
#include "core/clock.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

constexpr int max_tag_text = 1000;

void report(const std::string& message, uint32_t flags) {
    library_code_notify(message.c_str(), flags, KEST_AREA_CLIENT_CONFIGDIR);
}

// The limit counts bytes, as std::string does.
std::string cut(const char* text, size_t limit) {
    std::string s(text);
    if (s.size() > limit) s.resize(limit);
    return s;
}

// An opening tag inside the current element; false when it (or the input) ended.
bool next_child_tag(kest_xml_reader& reader, char* tag, int size) {
    for (;;) {
        if (reader.read_tag(tag, size)) return true;
        // A failed read_tag ends the element only when the buffer starts with '/' or the input is
        // over; otherwise the next tag is tried.
        if (reader.end_of_input() || tag[0] == '/') return false;
    }
}

}  // namespace

// Built on the first call. ZConfig::instance() calls this while constructing its own static, so
// this object exists before the manager and is destroyed after it.
kest_client_system_config& client_system_config() {
    static kest_client_system_config instance;
    return instance;
}

bool kest_client_system_config::load_system_config_file(const char* name) {
    const char* directory = kest_client_config_directory();
    if (!directory) {
        report("Error in kest_client_system_config::load_system_config_file(), no config file directory set.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    if (!name || !*name) {
        report("Error in kest_client_system_config::load_system_config_file(), no config filename specified.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    // Stored before the file is opened, so that on a first run, with no file yet, a later save
    // knows which name to create.
    file_name = name;
    std::string path = std::string(directory) + "/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        report("Warning in kest_client_system_config::load_system_config_file() - unable to open config file '" + path +
                   "'",
               KEST_NOTIFY_FWARN);
        return false;
    }
    report("kest_client_system_config::load_system_config_file() - got config file '" + path + "'", KEST_NOTIFY_INFO);

    char first_line[1000];
    // This takes the first line from the file before the reader exists, so the reader starts at
    // the second line.
    if (fget_line(file, first_line, sizeof(first_line)) == 0 || !kest_xml_reader::check_xml_header_string(first_line)) {
        report("Error in kest_client_system_config::load_system_config_file() - bad XML header for config file '" +
                   path + "'",
               KEST_NOTIFY_FERR);
        fclose(file);
        return false;
    }
    {
        // The block ends the reader's life before fclose closes its file.
        kest_xml_file_reader reader(file);
        char tag[max_tag_text + 1];
        // Goes on to the end of the file. Should "system_config_list" appear twice, the later
        // values overwrite the earlier ones.
        while (!reader.end_of_input()) {
            if (!reader.read_tag(tag, sizeof(tag))) continue;
            if (word_equal(tag, "system_config_list")) {
                load_xml_system_config(reader);
            } else {
                report("Warning in kest_client_system_config::load_system_config_file() - got unknown xml tag '" +
                           std::string(tag) + "' in file '" + path + "'",
                       KEST_NOTIFY_FWARN);
                reader.skip_data();
            }
        }
    }
    fclose(file);
    if (uuid.empty()) {
        report("Error in kest_client_system_config::load_system_config_file() - file '" + path + "' had empty uuid?",
               KEST_NOTIFY_FERR);
        // The new identifier is only in memory here; it reaches the file with the next save.
        create_default_uuid();
    }
    return true;
}

// Values go directly into the members, so a tag missing from the file leaves the member as it was
// before the load, which on the first load is its default. Unknown tags are reported and skipped
// without failing the load.
void kest_client_system_config::load_xml_system_config(kest_xml_reader& reader) {
    char tag[max_tag_text + 1];
    char data[max_tag_text + 1];
    while (next_child_tag(reader, tag, sizeof(tag))) {
        if (word_equal(tag, "curr_config")) {
            if (reader.read_data(data, sizeof(data))) curr_config = cut(data, max_curr_config);
        } else if (word_equal(tag, "system_audio_enable")) {
            reader.read_data(&system_audio_enable);
        } else if (word_equal(tag, "system_music_enable")) {
            reader.read_data(&system_music_enable);
        } else if (word_equal(tag, "screen_reader_support")) {
            reader.read_data(&screen_reader_support);
        } else if (word_equal(tag, "review_view_lines")) {
            reader.read_data(&review_view_lines);
            // Brings a stored value into range instead of rejecting it: 50 becomes 100, and 250000
            // becomes 100000.
            review_view_lines = std::clamp(review_view_lines, 100, 100000);
        } else if (word_equal(tag, "uuid")) {
            if (reader.read_data(data, sizeof(data))) {
                uuid = cut(data, max_uuid);
                report("kest_client_system_config::load_xml_system_config() - loaded uuid '" + uuid + "'",
                       KEST_NOTIFY_INFO);
            }
        } else if (word_equal(tag, "uuid_create_time")) {
            reader.read_data(&uuid_create_time);
        } else if (word_equal(tag, "window_geometry_list")) {
            load_window_geometry_list(reader);
        } else {
            report("Warning in kest_client_system_config::load_xml_system_config() - got unknown xml tag '" +
                       std::string(tag) + "'",
                   KEST_NOTIFY_FWARN);
            reader.skip_data();
        }
    }
}

void kest_client_system_config::load_window_geometry_list(kest_xml_reader& reader) {
    char tag[max_tag_text + 1];
    // The list in the file replaces the one in memory. Without a "window_geometry_list" element
    // this function is not called and the old entries stay.
    window_geometries.clear();
    while (next_child_tag(reader, tag, sizeof(tag))) {
        if (!word_equal(tag, "window_geometry")) {
            reader.skip_data();
            continue;
        }
        kest_window_geometry g;
        // Maps each tag to the field of g that takes its number. The pointers refer to this
        // iteration's g, so the table has to be built anew for each entry. A new int32_t field
        // needs a line here and one in save_system_config_file.
        struct {
            const char* tag;
            int32_t* value;
        } const fields[] = {{"display_width", &g.display_width}, {"display_height", &g.display_height},
                            {"x", &g.x},
                            {"y", &g.y},
                            {"width", &g.width},
                            {"height", &g.height},
                            {"maximized", &g.maximized}};
        while (next_child_tag(reader, tag, sizeof(tag))) {
            bool known = false;
            for (const auto& field : fields) {
                if (!word_equal(tag, field.tag)) continue;
                reader.read_data(field.value);
                known = true;
            }
            if (!known) reader.skip_data();
        }
        // A display or window without a size says nothing; the window opens at its default.
        if (g.display_width <= 0 || g.display_height <= 0 || g.width <= 0 || g.height <= 0) continue;
        // Keeps the newest entries: with 16 stored, a 17th first removes the front one, which is
        // the oldest.
        if (window_geometries.size() >= max_window_geometries) window_geometries.erase(window_geometries.begin());
        window_geometries.push_back(g);
    }
}

// Builds the complete file in a temporary one and replaces the old file only in commit. Values
// equal to their default, or empty, are mostly left out; loading then falls back on the member's
// default. A failed save does not undo changes in memory, so the next successful save writes them
// as well.
bool kest_client_system_config::save_system_config_file() {
    const char* directory = kest_client_config_directory();
    if (!directory) {
        report("Error in kest_client_system_config::save_system_config_file(), no config file directory set.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    if (file_name.empty()) {
        report("Error in kest_client_system_config::save_system_config_file(), no config filename specified.",
               KEST_NOTIFY_SANITY);
        return false;
    }
    std::string path = std::string(directory) + "/" + file_name;
    kest_replacement_file out(path.c_str());
    if (!out.file()) {
        report("Error in kest_client_system_config::save_system_config_file() - unable to open config file '" + path +
                   "'",
               KEST_NOTIFY_FERR);
        return false;
    }
    kest_xml_file_writer writer(out.file());
    writer.write_header();
    report("kest_client_system_config::save_system_config_file() - writing config file '" + path + "'",
           KEST_NOTIFY_INFO);
    writer.write_tag("system_config_list", true);
    writer.write_leaf("uuid", uuid.c_str());
    writer.write_leaf("uuid_create_time", uuid_create_time);
    if (!curr_config.empty()) writer.write_leaf("curr_config", curr_config.c_str());
    writer.write_leaf("system_audio_enable", system_audio_enable);
    writer.write_leaf("system_music_enable", system_music_enable);
    // Written only when on, so a file of an older client stays as it was.
    if (screen_reader_support) writer.write_leaf("screen_reader_support", screen_reader_support);
    if (review_view_lines != default_review_view_lines) writer.write_leaf("review_view_lines", review_view_lines);
    if (!window_geometries.empty()) {
        writer.write_tag("window_geometry_list", true);
        for (const kest_window_geometry& g : window_geometries) {
            writer.write_tag("window_geometry", true);
            writer.write_leaf("display_width", g.display_width);
            writer.write_leaf("display_height", g.display_height);
            writer.write_leaf("x", g.x);
            writer.write_leaf("y", g.y);
            writer.write_leaf("width", g.width);
            writer.write_leaf("height", g.height);
            writer.write_leaf("maximized", g.maximized);
            // The end_tag calls mirror the write_tag calls from the inside out: geometry, list,
            // then "system_config_list".
            writer.end_tag(nullptr, true);
        }
        writer.end_tag(nullptr, true);
    }
    writer.end_tag(nullptr, true);
    writer.write_newline();
    // Passes on the writer's verdict, so an incomplete document does not replace the old file.
    if (!out.commit(!writer.write_failed())) {
        report("Error in kest_client_system_config::save_system_config_file() - unable to write to config file '" +
                   path + "'",
               KEST_NOTIFY_FERR);
        return false;
    }
    return true;
}

// The pointer refers to the uuid member's own storage, so it is valid only until uuid is next
// changed.
const char* kest_client_system_config::get_uuid() {
    if (uuid.empty()) create_default_uuid();
    return uuid.c_str();
}

void kest_client_system_config::create_default_uuid() {
    kest_string_buffer id;
    id.append_random_id_chars(24);
    // The prefix takes the place of the first 4 of the 24 random characters, so the result is 24
    // long again and within max_uuid. uuid_create_time is not touched.
    uuid = std::string("DFLT") + (id.text() + 4);
    report("kest_client_system_config::create_default_uuid() - created default uuid '" + uuid + "'", KEST_NOTIFY_INFO);
}

// Both branches end in the save, so a default identifier made here does reach the file, unlike one
// made by get_uuid. The creation time is set only for an identifier that was passed in.
void kest_client_system_config::set_uuid(const char* text) {
    if (!text || !*text) {
        report("Error in kest_client_system_config::set_uuid(), null/empty string.", KEST_NOTIFY_SANITY);
        create_default_uuid();
    } else {
        uuid = cut(text, max_uuid);
        uuid_create_time = static_cast<int32_t>(kest_time_s());
        report("kest_client_system_config::set_uuid() - final uuid '" + uuid + "'", KEST_NOTIFY_INFO);
    }
    save_system_config_file();
}

// A null name changes nothing. An empty one is reported, but it still clears a remembered name and
// saves, so no character is remembered for the next start.
void kest_client_system_config::set_session_name(const char* name) {
    const char* error = "Error in kest_client_system_config::set_session_name(), null/empty string.";
    if (!name) {
        report(error, KEST_NOTIFY_SANITY);
        return;
    }
    if (curr_config == name) return;
    curr_config.clear();
    if (!*name)
        report(error, KEST_NOTIFY_SANITY);
    else
        curr_config = cut(name, max_curr_config);
    save_system_config_file();
}

void kest_client_system_config::set_system_audio_enable(int32_t on) {
    // Avoids rewriting the file when nothing changes. The comparison is on the raw numbers, so 1
    // and 2 count as different although both mean on.
    if (on == system_audio_enable) return;
    system_audio_enable = on;
    save_system_config_file();
}

void kest_client_system_config::set_screen_reader_support(int32_t on) {
    if (on == screen_reader_support) return;
    screen_reader_support = on;
    save_system_config_file();
}

void kest_client_system_config::set_system_music_enable(int32_t on) {
    if (on == system_music_enable) return;
    system_music_enable = on;
    save_system_config_file();
}

// Both dimensions must match exactly. The pointer refers into window_geometries, so a call to
// set_window_geometry or a new load can invalidate it.
const kest_window_geometry* kest_client_system_config::find_window_geometry(int32_t display_width,
                                                                          int32_t display_height) const {
    for (const kest_window_geometry& g : window_geometries)
        if (g.display_width == display_width && g.display_height == display_height) return &g;
    return nullptr;
}

void kest_client_system_config::set_window_geometry(const kest_window_geometry& geometry) {
    // The same test as in load_window_geometry_list, so nothing is saved that the next load would
    // drop.
    if (geometry.display_width <= 0 || geometry.display_height <= 0 || geometry.width <= 0 || geometry.height <= 0)
        return;
    const kest_window_geometry* old = find_window_geometry(geometry.display_width, geometry.display_height);
    if (old && *old == geometry) return;
    // Subtracting data() turns the pointer into an index: for the third entry it is 2. The erase
    // makes old invalid, so the comparison with the new geometry has to come first.
    if (old) window_geometries.erase(window_geometries.begin() + (old - window_geometries.data()));
    // After an old entry was removed there is room again, so the oldest display is dropped only
    // when a 17th size is added.
    if (window_geometries.size() >= max_window_geometries) window_geometries.erase(window_geometries.begin());
    window_geometries.push_back(geometry);
    save_system_config_file();
}
