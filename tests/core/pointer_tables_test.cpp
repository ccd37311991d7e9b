/*
 * Tests the two framework hashes and the pointer set and string-keyed pointer map that rely on
 * them. Both tables start with 32 slots and resolve collisions by moving to following slots, so
 * removal must not cut an entry off from its home slot. The helpers search for keys and addresses
 * with chosen home slots to build the same wrapping cluster in each table, and the remaining tests
 * cover growth, refusals and key handling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/pointer_map.h"
#include "core/pointer_set.h"
#include "support/log_capture.h"

namespace {
// Known values of the framework hashes; a change would reorder every table.
TEST(hash, golden_values) {
    EXPECT_EQ(kest_hash_bytes("", 0), 0xc6b3ff46u);
    EXPECT_EQ(kest_hash_bytes("a", 1), 0x00e941c9u);
    EXPECT_EQ(kest_hash_bytes("text_block", 10), 0x179da0d8u);
    // Bytes of 0x80 and above would change the result if they were sign-extended, and the zero
    // byte must be hashed, not taken as an end.
    const uint8_t high_bytes[] = {0xff, 0x80, 0x00, 0x01};
    EXPECT_EQ(kest_hash_bytes(high_bytes, 4), 0x4b7945c2u);
    // The string hash differs from the byte hash for the same text, so the two cannot be
    // exchanged.
    EXPECT_EQ(kest_hash_string(""), 0x1aad0981u);
    EXPECT_EQ(kest_hash_string("a"), 0x5a8f2298u);
    EXPECT_EQ(kest_hash_string("text_block"), 0x2814baa4u);
}

// The mask 31 picks a slot in a table of 32. It must match the slot choice of the map, or the keys
// would no longer form the intended cluster.
uint32_t home_of_key(const std::string& key) { return kest_hash_string(key.c_str()) & 31u; }

// Only the low 32 bits count, taken lowest byte first whatever the byte order of the machine.
uint32_t home_of_pointer(void* p) {
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    uint8_t bytes[4] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16), uint8_t(low >> 24)};
    return kest_hash_bytes(bytes, 4) & 31u;
}

// Home slots, in insertion order, of a cluster that wraps round the end of a
// 32-slot table and fills slots 30..31,0..5: the entries wanting 30, 31, 0, 2
// and 5 sit in their home slot, the others are displaced, two across the wrap.
const std::vector<uint32_t> wrapping_cluster_homes = {30, 31, 0, 30, 2, 31, 3, 5};

std::vector<std::string> keys_with_homes(const std::vector<uint32_t>& homes) {
    std::vector<std::string> keys;
    int candidate = 0;
    for (uint32_t home : homes) {
        std::string key;
        do {
            key = "key" + std::to_string(candidate++);
        } while (home_of_key(key) != home ||
                 std::find(keys.begin(), keys.end(), key) != keys.end());
        keys.push_back(key);
        // The search starts again from "key0" for each home. The check against keys already chosen
        // is what gives two different keys when a home such as 30 occurs twice.
        candidate = 0;
    }
    return keys;
}

// Fake addresses: the set never dereferences what it holds.
std::vector<void*> pointers_with_homes(const std::vector<uint32_t>& homes) {
    std::vector<void*> pointers;
    for (uint32_t home : homes) {
        uintptr_t candidate = 0x1000;
        void* p;
        do {
            // Steps of 16 imitate the alignment of real allocations.
            candidate += 16;
            p = reinterpret_cast<void*>(candidate);
        } while (home_of_pointer(p) != home || std::find(pointers.begin(), pointers.end(), p) != pointers.end());
        pointers.push_back(p);
    }
    return pointers;
}

// The offset 0x100 keeps the value for 0 from being null, which both tables refuse.
void* value_for(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 + i)); }
}  // namespace

TEST(pointer_set, removal_from_a_wrapping_cluster_keeps_every_entry_findable) {
    std::vector<void*> things = pointers_with_homes(wrapping_cluster_homes);
    // The eight entries land in slots 30, 31, 0, 1, 2, 3, 4, 5: the second 30 finds 30, 31 and 0
    // taken and goes to 1, and the second 31 ends in 3. Simply emptying slot 30 would stop the
    // search for the entry in slot 1. Each pass builds a new set and removes a different entry, so
    // every position in the cluster gets its turn.
    for (size_t removed = 0; removed < things.size(); ++removed) {
        kest_void_pointer_container set;
        for (void* p : things) ASSERT_TRUE(set.add(p));
        EXPECT_TRUE(set.remove(things[removed]));
        EXPECT_FALSE(set.contains(things[removed]));
        for (size_t i = 0; i < things.size(); ++i) {
            if (i == removed) continue;
            EXPECT_TRUE(set.contains(things[i])) << "lost entry " << i << " after removing " << removed;
        }
        EXPECT_EQ(set.count(), static_cast<int32_t>(things.size() - 1));
        EXPECT_FALSE(set.remove(things[removed]));
    }
}

TEST(pointer_set, grows_only_past_half_load_and_refuses_duplicates) {
    log_capture log;
    kest_void_pointer_container set;
    std::vector<void*> things;
    // The values rise by 8, so the vector is already sorted, as the comparison with the sorted
    // list further down requires.
    for (int i = 0; i < 18; ++i) things.push_back(value_for(i * 8));
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(set.add(things[static_cast<size_t>(i)]));
    EXPECT_EQ(set.capacity(), 32);
    // The 17th entry still fits in 32 slots because only 16 were held before it. The 18th finds
    // 17, more than half, and doubles the table to 64.
    ASSERT_TRUE(set.add(things[17]));
    EXPECT_EQ(set.capacity(), 64);
    for (void* p : things) EXPECT_TRUE(set.contains(p));

    EXPECT_FALSE(set.add(things[3]));
    EXPECT_EQ(set.count(), 18);
    char expected[200];
    snprintf(expected, sizeof expected,
             "kest_core.sanity Error in kest_void_pointer_container::add(), attempt to add duplicate thing %p.\n",
             things[3]);
    EXPECT_EQ(log.text(), expected);

    std::vector<void*> listed = {nullptr};  // list appends, keeping what the caller had
    set.list(listed);
    EXPECT_EQ(listed.size(), 19u);
    // Listing order follows the slots, so it is sorted before comparing; the caller's own null
    // stays at the front.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_TRUE(std::equal(things.begin(), things.end(), listed.begin() + 1));

    EXPECT_FALSE(set.add(nullptr));
    EXPECT_FALSE(set.remove(nullptr));
    EXPECT_EQ(set.count(), 18);
}

TEST(pointer_map, removal_from_a_wrapping_cluster_keeps_every_entry_findable) {
    std::vector<std::string> keys = keys_with_homes(wrapping_cluster_homes);
    for (size_t removed = 0; removed < keys.size(); ++removed) {
        kest_void_pointer_map map;
        for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(map.add(value_for(static_cast<int>(i)), keys[i].c_str()));
        // remove hands back the stored value, and null means that the key was not there.
        EXPECT_EQ(map.remove(keys[removed].c_str()), value_for(static_cast<int>(removed)));
        EXPECT_EQ(map.find(keys[removed].c_str()), nullptr);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == removed) continue;
            EXPECT_EQ(map.find(keys[i].c_str()), value_for(static_cast<int>(i))) << keys[i];
        }
        EXPECT_EQ(map.remove(keys[removed].c_str()), nullptr);
        // The slot can be taken again.
        EXPECT_TRUE(map.add(value_for(99), keys[removed].c_str()));
        EXPECT_EQ(map.find(keys[removed].c_str()), value_for(99));
    }
}

TEST(pointer_map, keys_are_copied_exact_and_case_sensitive) {
    kest_void_pointer_map map;
    std::string key = "Rain";
    ASSERT_TRUE(map.add(value_for(1), key.c_str()));
    key[0] = 'X';  // the map holds its own copy
    EXPECT_EQ(map.find("Rain"), value_for(1));
    EXPECT_EQ(map.find("rain"), nullptr);
    // A prefix of a stored key must not match, so the comparison covers the terminator.
    EXPECT_EQ(map.find("Rai"), nullptr);
    EXPECT_EQ(map.find(nullptr), nullptr);
    ASSERT_TRUE(map.add(value_for(2), "rain"));
    EXPECT_EQ(map.find("rain"), value_for(2));
}

TEST(pointer_map, growth_and_refusals_with_their_messages) {
    log_capture log;
    kest_void_pointer_map map;
    // Each key comes from a temporary string that is gone after the statement, so the later
    // lookups depend on the map's own copies.
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(map.add(value_for(i), ("music/" + std::to_string(i)).c_str()));
    EXPECT_EQ(map.capacity(), 32);
    ASSERT_TRUE(map.add(value_for(17), "music/17"));
    EXPECT_EQ(map.capacity(), 64);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(map.find(("music/" + std::to_string(i)).c_str()), value_for(i));
    EXPECT_EQ(log.text(), "");

    EXPECT_FALSE(map.add(value_for(50), "music/4"));
    EXPECT_FALSE(map.add(value_for(51), nullptr));
    EXPECT_FALSE(map.add(nullptr, "empty"));
    EXPECT_EQ(map.count(), 18);
    // A refused duplicate leaves the first value in place.
    EXPECT_EQ(map.find("music/4"), value_for(4));
    EXPECT_EQ(log.text(),
              "kest_core.sanity Error in kest_void_pointer_map::add(), attempt to add duplicate thing at key 'music/4'.\n"
              "kest_core.sanity Error in kest_void_pointer_map::add(), got null key.\n"
              "kest_core.sanity Error in kest_void_pointer_map::add(), got null value.\n");

    std::vector<void*> values;
    map.list(values);
    EXPECT_EQ(values.size(), 18u);
}
