// A fresh configuration directory for one test: APPDATA points at a new
// scratch directory, the process moves into "<scratch>/Ormhold" as it does at
// start-up, and everything is removed afterwards. The debug log goes to a
// scratch file at level 3 so tests can read every report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/config_directory.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"

class config_scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ormhold_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("APPDATA", root.c_str(), 1);
        debug_level = 3;
        kest_string_buffer reason;
        ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
        directory = root + "/Ormhold";
    }
    void TearDown() override {
        if (chdir("/") != 0) perror("chdir");
        std::filesystem::remove_all(root);
    }

    static void write_file(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Checks the file with an independent XML parser.
    static bool well_formed(const std::string& path) {
        std::string command = "xmllint --noout '" + path + "' 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // The names of the files in a directory, sorted, one per line.
    static std::string listing(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names) text += name + "\n";
        return text;
    }

    log_capture log;
    std::string root;
    std::string directory;
};
