/*
 * Checks how the OpenGL attribute list is chosen from thirteen candidates, with a fake standing in
 * for the display. The fake notes each list it is asked about and answers by its position in the
 * order, so a test sets the supported numbers and empties the record before a run. The tests then
 * compare the questions, the list left in gl_attribute_list and the debug log. The last test
 * covers separately how a text reply with one digit per candidate is read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "app/gl_probe.h"
#include "app/gl_probe_process.h"
#include "core/debug_log.h"
#include "support/log_capture.h"

namespace {

// The display's answers, by candidate number (1-based, in the order they are asked).
std::set<int> supported;
std::vector<std::vector<int>> asked;

bool answer(const int* attributes) {
    std::vector<int> list;
    // The list ends at its first 0, so an attribute that is off is left out rather than passed as
    // 0, as asked[12] shows.
    for (const int* a = attributes; *a; ++a) list.push_back(*a);
    asked.push_back(list);
    // The list was added just above, so the size is already this candidate's 1-based number: the
    // fifth call sees 5.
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

    // Candidate 5 wins although 11 is supported too. The closing 0 is compared as well, since it
    // ends the list.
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
    // A 0 in first place means an empty list, so no choice from an earlier run stays behind.
    EXPECT_EQ(gl_attribute_list[0], 0);
}

TEST(gl_probe, the_copys_reply_answers_only_when_whole) {
    struct reply_case {
        std::string reply;
        std::vector<int> supported;  // 0-based candidates the reply supports
    };
    const reply_case cases[] = {
        {"0000100000100", {4, 10}},
        {"1111111111111", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"", {}},                   // the copy could not start or died
        {"000010000010", {}},       // cut short
        {"00001000001000", {}},     // too long
        {"00001x0000100", {}},      // not a reply
    };
    for (const reply_case& c : cases) {
        std::vector<int> got;
        // Runs one past both ends: -1 and gl_candidate_count must be refused even when each digit
        // is 1.
        for (int i = -1; i <= gl_candidate_count; ++i)
            if (gl_probe_reply_supports(c.reply, i)) got.push_back(i);
        EXPECT_EQ(got, c.supported) << "reply '" << c.reply << "'";
    }
}
