// kest_void_pointer_map: a map from text keys to non-owning pointers.
//
// Keys compare exactly (case-sensitive, byte by byte); the map keeps its own
// copy of each key. Same table as kest_void_pointer_container
// (core/probing_table.h). Null keys and null values are refused and logged.
// Belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/probing_table.h"

class kest_void_pointer_map {
public:
    kest_void_pointer_map() : table_("kest_void_pointer_map") {}

    // False (and logged) for a key already present, a null key or a null value.
    bool add(void* value, const char* key);
    // The value stored under key, or null.
    void* find(const char* key) const;
    // The removed value, or null when the key was not present.
    void* remove(const char* key);
    // Appends every value, in slot order.
    void list(std::vector<void*>& out) const;

    int32_t count() const { return table_.count(); }
    int32_t capacity() const { return table_.capacity(); }

private:
    struct slot {
        void* value;
        char* key;  // the map's own copy
        uint32_t hash;
        void release() { delete[] key; }
    };
    kest_probing_table<slot>::probe look_up(const char* key, uint32_t hash) const;

    kest_probing_table<slot> table_;
};
