#include "core/pointer_set.h"

#include <new>

#include "core/hash.h"
#include "core/notify.h"
#include "core/string_buffer.h"

namespace {
constexpr int32_t initial_capacity = 32;

void report(const char* message, uint32_t flags = KEST_NOTIFY_SANITY) {
    library_code_notify(message, flags, KEST_AREA_CORE);
}

// Whether the entry at j, whose home slot is h, must move into the hole d:
// it must unless h lies cyclically in (d, j].
bool belongs_before_hole(uint32_t d, uint32_t j, uint32_t h) {
    return (d < j && (h <= d || h > j)) || (d > j && h <= d && h > j);
}
}  // namespace

kest_void_pointer_container::kest_void_pointer_container() {
    slots_ = new (std::nothrow) slot[initial_capacity]();
    if (!slots_) {
        report("Error in kest_void_pointer_container(), initial table alloc failed.", KEST_NOTIFY_HARDFAIL);
        return;
    }
    capacity_ = initial_capacity;
    mask_ = static_cast<uint32_t>(capacity_ - 1);
}

kest_void_pointer_container::~kest_void_pointer_container() { delete[] slots_; }

uint32_t kest_void_pointer_container::hash_of(void* thing) {
    // The four low bytes of the pointer value, as the table has always hashed it.
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thing));
    uint8_t bytes[4] = {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8), static_cast<uint8_t>(low >> 16),
                        static_cast<uint8_t>(low >> 24)};
    return kest_hash_bytes(bytes, 4);
}

void kest_void_pointer_container::grow() {
    int32_t new_capacity = capacity_ * 2;
    slot* fresh = new (std::nothrow) slot[static_cast<size_t>(new_capacity)]();
    if (!fresh) {
        // Keep the old table: it still has free slots, only the probes get longer.
        report("Error in kest_void_pointer_container::grow(), table alloc failed.", KEST_NOTIFY_HARDFAIL);
        return;
    }
    uint32_t new_mask = static_cast<uint32_t>(new_capacity - 1);
    for (int32_t i = 0; i < capacity_; ++i) {
        if (!slots_[i].thing) continue;
        uint32_t home = slots_[i].hash & new_mask;
        uint32_t j = home;
        while (fresh[j].thing) {
            j = (j + 1) & new_mask;
            if (j == home) break;
        }
        if (fresh[j].thing) {
            report("Error in kest_void_pointer_container::move_insert(), table full?");
            continue;
        }
        fresh[j] = slots_[i];
    }
    delete[] slots_;
    slots_ = fresh;
    capacity_ = new_capacity;
    mask_ = new_mask;
}

bool kest_void_pointer_container::add(void* thing) {
    if (!thing) {
        report("Error in kest_void_pointer_container::add(), got null pointer.");
        return false;
    }
    if (!slots_) return false;
    if (count_ > capacity_ / 2) grow();
    uint32_t hash = hash_of(thing);
    uint32_t home = hash & mask_;
    uint32_t j = home;
    do {
        slot& s = slots_[j];
        if (!s.thing) {
            s.thing = thing;
            s.hash = hash;
            ++count_;
            return true;
        }
        if (s.hash == hash && s.thing == thing) {
            kest_string_buffer msg;
            msg.append_printf("Error in kest_void_pointer_container::add(), attempt to add duplicate thing %p.", thing);
            report(msg.text());
            return false;
        }
        j = (j + 1) & mask_;
    } while (j != home);
    report("Error in kest_void_pointer_container::add(), table full?");
    return false;
}

int32_t kest_void_pointer_container::find_slot(void* thing, uint32_t hash, const char* full_circle_message) const {
    if (!thing || !slots_) return -1;
    uint32_t home = hash & mask_;
    uint32_t j = home;
    do {
        const slot& s = slots_[j];
        if (!s.thing) return -1;
        if (s.hash == hash && s.thing == thing) return static_cast<int32_t>(j);
        j = (j + 1) & mask_;
    } while (j != home);
    if (full_circle_message) report(full_circle_message);
    return -1;
}

bool kest_void_pointer_container::contains(void* thing) const { return find_slot(thing, hash_of(thing), nullptr) >= 0; }

bool kest_void_pointer_container::remove(void* thing) {
    int32_t at = find_slot(thing, hash_of(thing), "Error in kest_void_pointer_container::remove(), table full?");
    if (at < 0) return false;
    slots_[at] = slot{};
    --count_;
    compact_after_remove(static_cast<uint32_t>(at));
    return true;
}

void kest_void_pointer_container::compact_after_remove(uint32_t hole) {
    for (uint32_t j = (hole + 1) & mask_;; j = (j + 1) & mask_) {
        if (j == hole) {
            report("Error in kest_void_pointer_container::compact_after_remove(), table full?");
            return;
        }
        if (!slots_[j].thing) return;
        if (belongs_before_hole(hole, j, slots_[j].hash & mask_)) {
            slots_[hole] = slots_[j];
            slots_[j] = slot{};
            hole = j;
        }
    }
}

void kest_void_pointer_container::list(std::vector<void*>& out) const {
    for (int32_t i = 0; i < capacity_; ++i) {
        if (slots_[i].thing) out.push_back(slots_[i].thing);
    }
}
