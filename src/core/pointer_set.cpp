/*
 * Keeps each non-null pointer at most once, on top of a probing table in which a null value marks
 * a free slot. add, contains and remove therefore turn null away first, then share one probe,
 * whose index add fills and remove erases.
 */
#include "core/pointer_set.h"

#include "core/hash.h"

uint32_t kest_void_pointer_container::hash_of(void* thing) {
    // The four low bytes of the pointer value, as the table has always hashed it.
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thing));
    uint8_t bytes[4] = {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8), static_cast<uint8_t>(low >> 16),
                        static_cast<uint8_t>(low >> 24)};
    return kest_hash_bytes(bytes, 4);
}

kest_probing_table<kest_void_pointer_container::slot>::probe kest_void_pointer_container::look_up(void* thing) const {
    // Pointers that differ only above the low 32 bits share a hash, so the full value decides.
    return table_.look_up(hash_of(thing), [thing](const slot& s) { return s.value == thing; });
}

bool kest_void_pointer_container::add(void* thing) {
    if (!thing) {
        table_.report("::add()", ", got null pointer.");
        return false;
    }
    if (!table_.usable()) return false;
    // Must come before the probe: growing moves entries, so an index found earlier would belong to
    // the old layout.
    table_.make_room_for_one();
    auto probe = look_up(thing);
    if (probe.found >= 0) {
        kest_string_buffer what;
        what.append_printf(", attempt to add duplicate thing %p.", thing);
        table_.report("::add()", what.text());
        return false;
    }
    if (probe.free < 0) {
        table_.report("::add()", ", table full?");
        return false;
    }
    table_.fill(probe.free, slot{thing, hash_of(thing)});
    return true;
}

bool kest_void_pointer_container::contains(void* thing) const { return thing && look_up(thing).found >= 0; }

bool kest_void_pointer_container::remove(void* thing) {
    if (!thing) return false;
    auto probe = look_up(thing);
    if (probe.found < 0) {
        // Both indexes are -1 only when the probe went the whole way round, so an ordinary miss is
        // not logged.
        if (probe.free < 0 && table_.usable()) table_.report("::remove()", ", table full?");
        return false;
    }
    table_.erase(probe.found);
    return true;
}

void kest_void_pointer_container::list(std::vector<void*>& out) const {
    table_.for_each([&out](const slot& s) { out.push_back(s.value); });
}
