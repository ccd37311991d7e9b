// kest_void_pointer_map: a map from text keys to non-owning pointers.
//
// Keys compare exactly (case-sensitive, byte by byte); the map keeps its own
// copy of each key. Same table as kest_void_pointer_container: linear
// probing, doubling before the load passes one half, never shrinking,
// back-shifting on removal. Null keys and null values are refused and logged.
// Belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

class kest_void_pointer_map {
public:
    kest_void_pointer_map();
    ~kest_void_pointer_map();
    kest_void_pointer_map(const kest_void_pointer_map&) = delete;
    kest_void_pointer_map& operator=(const kest_void_pointer_map&) = delete;

    // False (and logged) for a key already present, a null key or a null value.
    bool add(void* value, const char* key);
    // The value stored under key, or null.
    void* find(const char* key) const;
    // The removed value, or null when the key was not present.
    void* remove(const char* key);
    // Appends every value, in slot order.
    void list(std::vector<void*>& out) const;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }

private:
    struct slot {
        void* value;
        char* key;
        uint32_t hash;
    };
    int32_t find_slot(const char* key, uint32_t hash, const char* full_circle_message) const;
    void grow();
    void compact_after_remove(uint32_t hole);

    slot* slots_ = nullptr;
    int32_t capacity_ = 0;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};
