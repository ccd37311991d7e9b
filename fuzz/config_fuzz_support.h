// A scratch configuration directory for the configuration file fuzz targets:
// the readers open their files by name, so each input is written to the file
// they read.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config_directory.h"
#include "fuzz_support.h"

namespace fuzz {

inline std::string& scratch_root() {
    static std::string root;
    return root;
}

// Makes "<scratch>/Ormhold" the configuration directory; removed at exit.
inline std::string set_up_config_directory() {
    char pattern[] = "/tmp/ormhold_fuzz_XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr);
    scratch_root() = pattern;
    atexit([] { std::filesystem::remove_all(scratch_root()); });
    setenv("APPDATA", pattern, 1);
    FUZZ_CHECK(kest_client_set_up_config_directory("Ormhold"));
    return kest_client_config_directory();
}

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(fclose(file) == 0);
}

}  // namespace fuzz
