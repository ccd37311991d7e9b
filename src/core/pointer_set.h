// kest_void_pointer_container: a set of non-owning pointers.
//
// Open addressing with linear probing; the table starts at 32 slots and doubles
// before an add would take the load past one half. It never shrinks, and
// removal shifts the following entries back instead of leaving markers.
// Misuse (duplicates, null pointers) is refused and logged, never fatal.
// Belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

class kest_void_pointer_container {
public:
    kest_void_pointer_container();
    ~kest_void_pointer_container();
    kest_void_pointer_container(const kest_void_pointer_container&) = delete;
    kest_void_pointer_container& operator=(const kest_void_pointer_container&) = delete;

    // False (and logged) for a duplicate or a null pointer.
    bool add(void* thing);
    // True when the pointer was there and is gone; a pointer not held is silently false.
    bool remove(void* thing);
    bool contains(void* thing) const;
    // Appends every held pointer, in slot order.
    void list(std::vector<void*>& out) const;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }

private:
    struct slot {
        void* thing;
        uint32_t hash;
    };
    static uint32_t hash_of(void* thing);
    // The slot holding thing, or -1. Logs "table full?" as from the named method after a full circle.
    int32_t find_slot(void* thing, uint32_t hash, const char* full_circle_message) const;
    void grow();
    void compact_after_remove(uint32_t hole);

    slot* slots_ = nullptr;
    int32_t capacity_ = 0;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};
