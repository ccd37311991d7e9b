// Finds the best OpenGL pixel format this display offers: thirteen candidates
// from 9x multisampling with a 32-bit depth buffer down to a plain double
// buffer, all tried in order (each logged at debug level 3); the first one the
// display supports is kept in gl_attribute_list.
#pragma once

#include <cstdint>
#include <functional>

// The preferred attribute list, 0-terminated; all zero when nothing was supported.
constexpr int32_t gl_attribute_list_size = 64;
extern int gl_attribute_list[gl_attribute_list_size];

// Candidates tried, from the best to a plain double buffer.
constexpr int gl_candidate_count = 13;

struct gl_candidate {
    bool sample_buffers;
    int samples;      // per pixel; 0 leaves the attribute out
    int depth_bits;   // 0 leaves the attribute out
};

// Whether the display would accept this 0-terminated attribute list.
using gl_support_query = std::function<bool(const int* attributes)>;

// Probes with wx's display-support query; needs the display to be open.
void autodetect_gl_config();
void autodetect_gl_config_with(const gl_support_query& query);

// RGBA, double buffering, then sample buffers, samples and depth where they
// apply, and the terminator. Returns the number of words before the terminator.
int build_gl_attributes(const gl_candidate& candidate, int* out);
