// kest_void_pointer_container: a set of non-owning pointers.
//
// Kept in a kest_probing_table (core/probing_table.h): linear probing, 32
// slots doubling before the load passes one half, never shrinking.
// Misuse (duplicates, null pointers) is refused and logged, never fatal.
// Belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/probing_table.h"

class kest_void_pointer_container {
public:
    kest_void_pointer_container() : table_("kest_void_pointer_container") {}

    // False (and logged) for a duplicate or a null pointer.
    bool add(void* thing);
    // True when the pointer was there and is gone; a pointer not held is silently false.
    bool remove(void* thing);
    bool contains(void* thing) const;
    // Appends every held pointer, in slot order.
    void list(std::vector<void*>& out) const;

    int32_t count() const { return table_.count(); }
    int32_t capacity() const { return table_.capacity(); }

private:
    struct slot {
        void* value;  // the pointer held
        uint32_t hash;
        void release() {}
    };
    static uint32_t hash_of(void* thing);
    kest_probing_table<slot>::probe look_up(void* thing) const;

    kest_probing_table<slot> table_;
};
