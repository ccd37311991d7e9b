// The character configuration reader on a file of any bytes. A file is only
// taken when it names the character asked for; whatever it holds, the record
// leaves the reader with its values in range, and saving it and reading the
// saved file back gives the same record (popups in any order).
#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>

#include "config/character_config.h"
#include "config_fuzz_support.h"

namespace {

std::string file_path;

void sort_popups(character_config& record) {
    std::sort(record.popup_windows.begin(), record.popup_windows.end(), [](const popup_geometry& a, const popup_geometry& b) {
        return std::tie(a.name, a.x, a.y, a.width, a.height) < std::tie(b.name, b.x, b.y, b.width, b.height);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    std::string directory = fuzz::set_up_config_directory();
    std::filesystem::create_directories(directory + "/char_configs");
    file_path = character_config_path("fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file(file_path, data, size);
    character_config record;
    character_config before = record;
    if (fixme_temporary_extract_function("fuzz", record)) {
        FUZZ_CHECK(record.has_name("fuzz"));
        FUZZ_CHECK(record.font_size >= 2 && record.font_size <= 150);
        FUZZ_CHECK(record.automap_size >= 1 && record.automap_size <= 400);
        FUZZ_CHECK(record.input_height >= 24 && record.input_height <= 800);
        FUZZ_CHECK(record.channel_window_height >= 10 && record.channel_window_height <= 80);
        for (const popup_geometry& popup : record.popup_windows) FUZZ_CHECK(popup.name.size() <= popup_geometry::max_name);

        FUZZ_CHECK(record.save_config_xml());
        character_config reread;
        FUZZ_CHECK(fixme_temporary_extract_function("fuzz", reread));
        sort_popups(record);
        sort_popups(reread);
        FUZZ_CHECK(reread == record);
    } else {
        FUZZ_CHECK(record == before);
    }
    return 0;
}
