/*
 * Maps text keys to pointers on top of a probing table, which searches by hash while this code
 * compares the keys and makes their copies. add(), find() and remove() share look_up(), whose
 * result gives the matching slot in found and, for add() to fill, an open one in free; a negative
 * index means there is none.
 */
#include "core/pointer_map.h"

#include <cstring>
#include <new>

#include "core/hash.h"

namespace {
char* copy_of(const char* key) {
    size_t n = strlen(key) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) memcpy(copy, key, n);
    return copy;
}
}  // namespace

kest_probing_table<kest_void_pointer_map::slot>::probe kest_void_pointer_map::look_up(const char* key,
                                                                                      uint32_t hash) const {
    return table_.look_up(hash, [key](const slot& s) { return strcmp(s.key, key) == 0; });
}

bool kest_void_pointer_map::add(void* value, const char* key) {
    if (!key) {
        table_.report("::add()", ", got null key.");
        return false;
    }
    if (!value) {
        // A null value would read as an empty slot and lose the entry.
        table_.report("::add()", ", got null value.");
        return false;
    }
    if (!table_.usable()) return false;
    // Done before the lookup, since a slot index is good only as long as entries stay where they
    // are.
    table_.make_room_for_one();
    uint32_t hash = kest_hash_string(key);
    auto probe = look_up(key, hash);
    if (probe.found >= 0) {
        kest_string_buffer what;
        what.append(", attempt to add duplicate thing at key '").append(key).append("'.");
        table_.report("::add()", what.text());
        return false;
    }
    if (probe.free < 0) {
        table_.report("::add()", ", table full?");
        return false;
    }
    char* copy = copy_of(key);
    if (!copy) {
        table_.report("::add()", ", key alloc failed.", KEST_NOTIFY_HARDFAIL);
        return false;
    }
    // From here the slot owns the copy, and its release() frees it.
    table_.fill(probe.free, slot{value, copy, hash});
    return true;
}

void* kest_void_pointer_map::find(const char* key) const {
    if (!key) return nullptr;
    auto probe = look_up(key, kest_hash_string(key));
    // add() refuses null values, so null here can only mean an absent key.
    return probe.found < 0 ? nullptr : table_.at(probe.found).value;
}

void* kest_void_pointer_map::remove(const char* key) {
    if (!key) return nullptr;
    auto probe = look_up(key, kest_hash_string(key));
    if (probe.found < 0) {
        if (probe.free < 0 && table_.usable()) table_.report("::remove()", ", table full?");
        return nullptr;
    }
    // Read before erase(), which gives up the slot.
    void* value = table_.at(probe.found).value;
    table_.erase(probe.found);
    return value;
}

void kest_void_pointer_map::list(std::vector<void*>& out) const {
    table_.for_each([&out](const slot& s) { out.push_back(s.value); });
}
