// The machine-wide configuration "ormhold.cfg": the installation identifier,
// the character configuration used last, whether sound and music are on, and
// whether the player asked for screen reader support, and
// where the main window was on each size of display it has been shown on.
// The file lives in the configuration directory (config/config_directory.h)
// and is saved whenever one of its values changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kest_xml_reader;

// The main window's outer rectangle (pixels, screen coordinates) as the player
// left it on a display of the given size. While maximised only the flag
// changes, so the rectangle is the one to restore to.
struct kest_window_geometry {
    int32_t display_width = 0;
    int32_t display_height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t maximized = 0;

    bool operator==(const kest_window_geometry&) const = default;
};

class kest_client_system_config {
public:
    static constexpr size_t max_curr_config = 255;  // characters
    static constexpr size_t max_uuid = 33;          // characters
    static constexpr size_t max_window_geometries = 16;  // display sizes remembered; the oldest goes first

    // True when the file was found and had a valid XML declaration; a missing
    // identifier is then made at once. The name is remembered for saving,
    // even when the file cannot be opened.
    bool load_system_config_file(const char* file_name);
    // Replaces the file whole; false (and logged) when it could not.
    bool save_system_config_file();

    // The identifier; a default one is made first when there is none.
    const char* get_uuid();
    // "DFLT" and 20 random id characters; not saved.
    void create_default_uuid();
    // The server's identifier for this installation (a default one for a null
    // or empty text); stamps the time and saves.
    void set_uuid(const char* text);
    // Remembers the character configuration to start with next time; saves when it changed.
    void set_session_name(const char* name);
    // Store and save when the value differs.
    void set_system_audio_enable(int32_t on);
    void set_system_music_enable(int32_t on);
    void set_screen_reader_support(int32_t on);
    // The geometry stored for a display of this size, or null.
    const kest_window_geometry* find_window_geometry(int32_t display_width, int32_t display_height) const;
    // Replaces the entry for its display size (newest last) and saves when it changed.
    void set_window_geometry(const kest_window_geometry& geometry);

    // Fields, in order.
    std::string file_name;  // as given to the last load, e.g. "ormhold.cfg"
    std::string curr_config;
    int32_t system_audio_enable = 1;
    int32_t system_music_enable = 1;
    int32_t screen_reader_support = 0;  // the player's "Screen Reader Support" switch
    // Lines the screen reader's review view keeps; a stored value is brought into 100..100,000.
    static constexpr int32_t default_review_view_lines = 5000;
    int32_t review_view_lines = default_review_view_lines;
    std::string uuid;
    int32_t uuid_create_time = 0;  // seconds since 1970
    std::vector<kest_window_geometry> window_geometries;  // oldest first

private:
    void load_xml_system_config(kest_xml_reader& reader);
    void load_window_geometry_list(kest_xml_reader& reader);
};

// The process-wide instance.
kest_client_system_config& client_system_config();
