#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "app/gl_probe.h"
#include "core/debug_log.h"
#include "support/log_capture.h"

namespace {

// The display's answers, by candidate number (1-based, in the order they are asked).
std::set<int> supported;
std::vector<std::vector<int>> asked;

bool answer(const int* attributes) {
    std::vector<int> list;
    for (const int* a = attributes; *a; ++a) list.push_back(*a);
    asked.push_back(list);
    return supported.count(static_cast<int>(asked.size())) > 0;
}

}  // namespace

TEST(gl_probe, tries_every_candidate_and_keeps_the_first_supported) {
    log_capture log;
    debug_level = 3;
    supported = {5, 11};
    asked.clear();
    autodetect_gl_config_with(answer);

    ASSERT_EQ(asked.size(), 13u);
    EXPECT_EQ(asked[0], (std::vector<int>{WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_SAMPLE_BUFFERS, 1, WX_GL_SAMPLES, 9,
                                          WX_GL_DEPTH_SIZE, 32}));
    EXPECT_EQ(asked[6], (std::vector<int>{WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_SAMPLE_BUFFERS, 1, WX_GL_DEPTH_SIZE, 32}));
    EXPECT_EQ(asked[12], (std::vector<int>{WX_GL_RGBA, WX_GL_DOUBLEBUFFER}));

    std::vector<int> preferred{WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_SAMPLE_BUFFERS, 1, WX_GL_SAMPLES, 4,
                               WX_GL_DEPTH_SIZE, 24, 0};
    EXPECT_EQ(std::vector<int>(gl_attribute_list, gl_attribute_list + preferred.size()), preferred);

    std::string text = log.text();
    EXPECT_NE(text.find("autodetect_gl_config() - failure for sample buffers 1, supersample count 9, depth buffer 32.\n"),
              std::string::npos);
    EXPECT_NE(text.find("autodetect_gl_config() - success for sample buffers 1, supersample count 4, depth buffer 24. "
                        "(preferred)\n"),
              std::string::npos);
    EXPECT_NE(text.find("autodetect_gl_config() - success for sample buffers 0, supersample count 0, depth buffer 24.\n"),
              std::string::npos);
    EXPECT_NE(text.find("autodetect_gl_config() - failure for sample buffers 0, supersample count 0, depth buffer 0.\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Error"), std::string::npos);
}

TEST(gl_probe, nothing_supported_logs_one_error_and_leaves_the_list_empty) {
    log_capture log;
    debug_level = 1;
    supported = {};
    asked.clear();
    autodetect_gl_config_with(answer);
    EXPECT_EQ(asked.size(), 13u);
    EXPECT_EQ(log.text(), "Error in autodetect_gl_config() - no valid configurations found.\n");
    EXPECT_EQ(gl_attribute_list[0], 0);
}
