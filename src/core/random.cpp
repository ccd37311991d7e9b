/*
 * Produces random numbers from eight words and a carry, and shares one clock-seeded instance
 * between threads. Draws go through next(), which replaces one word in turn; rnd and uniform scale
 * its output, and mix stirs a value into the same state. The free functions take the lock before
 * they touch the shared instance, while a separate Random has no lock of its own.
 */
#include "core/random.h"

#include <cstring>
#include <ctime>
#include <mutex>

#include "core/clock.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {
const uint32_t default_words[8] = {123456789u, 362436069u, 521288629u, 88675123u,
                                   5783321u,   1911520717u, 2362436u,  1066149217u};
}

Random::Random() {
    memcpy(start_words_, default_words, sizeof start_words_);
    memcpy(words_, default_words, sizeof words_);
}

uint32_t Random::next() {
    // The low half of the sum becomes the new word and the high half is carried into the next
    // step; the product leaves room for the carry, so 64 bits suffice.
    uint64_t t = uint64_t{809430660u} * words_[index_] + carry_;
    words_[index_] = static_cast<uint32_t>(t);
    carry_ = static_cast<uint32_t>(t >> 32);
    uint32_t result = words_[index_];
    index_ = (index_ + 1) & 7;
    return result;
}

int32_t Random::rnd(int32_t range) {
    if (range <= 1) return 1;
    if (static_cast<uint32_t>(range) >= (1u << 30)) {
        kest_string_buffer msg;
        msg.append_printf("Error in Random::rnd(sint31 range), range %u was greater than 1<<30, probable negative input value.",
                          static_cast<uint32_t>(range));
        library_code_notify(msg.text(), KEST_NOTIFY_SANITY, KEST_AREA_CORE);
    }
    uint32_t v = next();
    // With range 6, a top half of 65535 gives 393210 / 65536 = 5, plus 1 is 6. Up to 10000 the
    // product fits 32 bits; larger ranges take a second draw.
    if (range <= 10000) return static_cast<int32_t>(((v >> 16) * static_cast<uint32_t>(range)) / 65536u + 1);
    uint32_t w = next();
    uint64_t mixed = static_cast<uint32_t>((v >> 16) ^ w);
    return static_cast<int32_t>(1 + (mixed * static_cast<uint64_t>(range) >> 32));
}

double Random::uniform() { return (next() >> 1) * 4.656612873077393e-10; }

void Random::mix(uint32_t value) {
    uint32_t s = value;
    for (uint32_t& word : words_) {
        s = s * 1664525u + 1013904223u;
        word ^= s;
    }
    // Eight steps rewrite each word once and leave index_ where it was.
    for (int i = 0; i < 8; ++i) next();
}

void Random::seed_from_clock() {
    uint64_t us = static_cast<uint64_t>(kest_time_us());
    for (int i = 0; i < 16; ++i) mix_byte(static_cast<int8_t>(i < 8 ? (us >> (8 * i)) & 0xff : 0));
    struct timespec mono;
    clock_gettime(CLOCK_MONOTONIC, &mono);
    uint32_t tick = static_cast<uint32_t>(static_cast<uint64_t>(mono.tv_sec) * 1000u + mono.tv_nsec / 1000000u);
    for (int i = 0; i < 16; ++i) mix_byte(static_cast<int8_t>(i < 4 ? (tick >> (8 * i)) & 0xff : 0));
}

// Seeding and mixing leave the start_ fields alone, so this returns to the built-in words, not to
// the clock seed.
void Random::reset() {
    index_ = start_index_;
    memcpy(words_, start_words_, sizeof words_);
    carry_ = start_carry_;
}

namespace {
std::mutex& generator_lock() {
    static std::mutex lock;
    return lock;
}
Random& generator() {
    static Random instance = [] {
        Random r;
        r.seed_from_clock();
        return r;
    }();
    return instance;
}
// Seeds the process-wide generator before start-up.
[[maybe_unused]] const bool seeded = (generator(), true);
}  // namespace

uint32_t kest_random_next() {
    std::lock_guard<std::mutex> hold(generator_lock());
    return generator().next();
}

int32_t rnd(int32_t range) {
    std::lock_guard<std::mutex> hold(generator_lock());
    return generator().rnd(range < 1 ? 1 : range);
}

double uniform() {
    std::lock_guard<std::mutex> hold(generator_lock());
    return generator().uniform();
}
