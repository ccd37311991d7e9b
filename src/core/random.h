// Lag-8 multiply-with-carry generator. One process-wide instance, seeded from
// the clock before start-up, serves every caller; tests and repeatable
// patterns make their own instance or reset() and mix() their own value.
#pragma once

#include <cstdint>

class Random {
public:
    Random();

    uint32_t next();
    // 1..range; a range of 1 or less gives 1 without advancing the generator.
    int32_t rnd(int32_t range);
    // [0, 1)
    double uniform();
    void mix(uint32_t value);
    void mix_byte(int8_t value) { mix(static_cast<uint32_t>(static_cast<int32_t>(value))); }
    void seed_from_clock();
    // Back to the saved starting state.
    void reset();

private:
    uint32_t index_ = 0;
    uint32_t start_index_ = 0;
    uint32_t start_words_[8];
    uint32_t words_[8];
    uint32_t start_carry_ = 362436;
    uint32_t carry_ = 362436;
};

// The process-wide instance (thread-safe wrappers).
uint32_t kest_random_next();
// range <= 0 is treated as 1.
int32_t rnd(int32_t range);
double uniform();
