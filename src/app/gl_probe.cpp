/*
 * Turns rows of a fixed table into wxGLCanvas attribute lists, puts each to a caller's query and
 * keeps the first accepted list in the global gl_attribute_list. The query is a parameter, so one
 * loop serves both a direct display call and answers replayed from a string. Table order therefore
 * sets both the preference and the meaning of a reply's positions.
 */
#include "app/gl_probe.h"

#include <cstring>

#include <wx/glcanvas.h>

#include "core/debug_log.h"

int gl_attribute_list[gl_attribute_list_size] = {};

namespace {

const gl_candidate candidates[] = {
    {true, 9, 32},  {true, 9, 24},  {true, 9, 16},  {true, 4, 32},  {true, 4, 24},
    {true, 4, 16},  {true, 0, 32},  {true, 0, 24},  {true, 0, 16},  {false, 0, 32},
    {false, 0, 24}, {false, 0, 16}, {false, 0, 0},
};
// Replies are checked against this count and indexed by it, so a changed table must change the
// constant too.
static_assert(sizeof candidates / sizeof candidates[0] == gl_candidate_count);

bool wx_display_supports(const int* attributes) { return wxGLCanvas::IsDisplaySupported(attributes); }

}  // namespace

// Writes at most 9 ints: {true, 9, 32} gives 8 words plus the terminator, {false, 0, 0} gives 2
// plus it.
int build_gl_attributes(const gl_candidate& candidate, int* out) {
    int n = 0;
    out[n++] = WX_GL_RGBA;
    out[n++] = WX_GL_DOUBLEBUFFER;
    if (candidate.sample_buffers) {
        out[n++] = WX_GL_SAMPLE_BUFFERS;
        out[n++] = 1;
    }
    if (candidate.samples > 0) {
        out[n++] = WX_GL_SAMPLES;
        out[n++] = candidate.samples;
    }
    if (candidate.depth_bits > 0) {
        out[n++] = WX_GL_DEPTH_SIZE;
        out[n++] = candidate.depth_bits;
    }
    out[n] = 0;
    return n;
}

void autodetect_gl_config_with(const gl_support_query& query) {
    memset(gl_attribute_list, 0, sizeof gl_attribute_list);
    bool found = false;
    for (const gl_candidate& candidate : candidates) {
        int attributes[gl_attribute_list_size];
        build_gl_attributes(candidate, attributes);
        int sample_buffers = candidate.sample_buffers ? 1 : 0;
        // Asked even after a match, because callers count calls or append one answer per call.
        if (query(attributes)) {
            if (debug_level >= 3)
                debug_printf("autodetect_gl_config() - success for sample buffers %d, supersample count %d, depth "
                             "buffer %d.%s\n",
                             sample_buffers, candidate.samples, candidate.depth_bits, found ? "" : " (preferred)");
            if (!found) memcpy(gl_attribute_list, attributes, sizeof attributes);
            found = true;
        } else if (debug_level >= 3) {
            debug_printf("autodetect_gl_config() - failure for sample buffers %d, supersample count %d, depth "
                         "buffer %d.\n",
                         sample_buffers, candidate.samples, candidate.depth_bits);
        }
    }
    if (!found && debug_level >= 1)
        debug_printf("Error in autodetect_gl_config() - no valid configurations found.\n");
}

void autodetect_gl_config() { autodetect_gl_config_with(wx_display_supports); }
