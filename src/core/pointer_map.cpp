#include "core/pointer_map.h"

#include <cstring>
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

char* copy_of(const char* key) {
    size_t n = strlen(key) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) memcpy(copy, key, n);
    return copy;
}
}  // namespace

kest_void_pointer_map::kest_void_pointer_map() {
    slots_ = new (std::nothrow) slot[initial_capacity]();
    if (!slots_) {
        report("Error in kest_void_pointer_map(), initial table alloc failed.", KEST_NOTIFY_HARDFAIL);
        return;
    }
    capacity_ = initial_capacity;
    mask_ = static_cast<uint32_t>(capacity_ - 1);
}

kest_void_pointer_map::~kest_void_pointer_map() {
    for (int32_t i = 0; i < capacity_; ++i) delete[] slots_[i].key;
    delete[] slots_;
}

void kest_void_pointer_map::grow() {
    int32_t new_capacity = capacity_ * 2;
    slot* fresh = new (std::nothrow) slot[static_cast<size_t>(new_capacity)]();
    if (!fresh) {
        // Keep the old table: it still has free slots, only the probes get longer.
        report("Error in kest_void_pointer_map::grow(), table alloc failed.", KEST_NOTIFY_HARDFAIL);
        return;
    }
    uint32_t new_mask = static_cast<uint32_t>(new_capacity - 1);
    for (int32_t i = 0; i < capacity_; ++i) {
        if (!slots_[i].value) continue;
        uint32_t home = slots_[i].hash & new_mask;
        uint32_t j = home;
        while (fresh[j].value) {
            j = (j + 1) & new_mask;
            if (j == home) break;
        }
        if (fresh[j].value) {
            report("Error in kest_void_pointer_map::move_insert(), table full?");
            delete[] slots_[i].key;
            continue;
        }
        fresh[j] = slots_[i];
    }
    delete[] slots_;
    slots_ = fresh;
    capacity_ = new_capacity;
    mask_ = new_mask;
}

bool kest_void_pointer_map::add(void* value, const char* key) {
    if (!key) {
        report("Error in kest_void_pointer_map::add(), got null key.");
        return false;
    }
    if (!value) {
        // A null value would read as an empty slot and lose the entry.
        report("Error in kest_void_pointer_map::add(), got null value.");
        return false;
    }
    if (!slots_) return false;
    if (count_ > capacity_ / 2) grow();
    uint32_t hash = kest_hash_string(key);
    uint32_t home = hash & mask_;
    uint32_t j = home;
    do {
        slot& s = slots_[j];
        if (!s.value) {
            char* copy = copy_of(key);
            if (!copy) {
                report("Error in kest_void_pointer_map::add(), key alloc failed.", KEST_NOTIFY_HARDFAIL);
                return false;
            }
            s = slot{value, copy, hash};
            ++count_;
            return true;
        }
        if (s.hash == hash && strcmp(s.key, key) == 0) {
            kest_string_buffer msg;
            msg.append("Error in kest_void_pointer_map::add(), attempt to add duplicate thing at key '")
                .append(key)
                .append("'.");
            report(msg.text());
            return false;
        }
        j = (j + 1) & mask_;
    } while (j != home);
    report("Error in kest_void_pointer_map::add(), table full?");
    return false;
}

int32_t kest_void_pointer_map::find_slot(const char* key, uint32_t hash, const char* full_circle_message) const {
    if (!key || !slots_) return -1;
    uint32_t home = hash & mask_;
    uint32_t j = home;
    do {
        const slot& s = slots_[j];
        if (!s.value) return -1;
        if (s.hash == hash && strcmp(s.key, key) == 0) return static_cast<int32_t>(j);
        j = (j + 1) & mask_;
    } while (j != home);
    if (full_circle_message) report(full_circle_message);
    return -1;
}

void* kest_void_pointer_map::find(const char* key) const {
    if (!key) return nullptr;
    int32_t at = find_slot(key, kest_hash_string(key), nullptr);
    return at < 0 ? nullptr : slots_[at].value;
}

void* kest_void_pointer_map::remove(const char* key) {
    if (!key) return nullptr;
    int32_t at = find_slot(key, kest_hash_string(key), "Error in kest_void_pointer_map::remove(), table full?");
    if (at < 0) return nullptr;
    void* value = slots_[at].value;
    delete[] slots_[at].key;
    slots_[at] = slot{};
    --count_;
    compact_after_remove(static_cast<uint32_t>(at));
    return value;
}

void kest_void_pointer_map::compact_after_remove(uint32_t hole) {
    for (uint32_t j = (hole + 1) & mask_;; j = (j + 1) & mask_) {
        if (j == hole) {
            report("Error in kest_void_pointer_map::compact_after_remove(), table full?");
            return;
        }
        if (!slots_[j].value) return;
        if (belongs_before_hole(hole, j, slots_[j].hash & mask_)) {
            slots_[hole] = slots_[j];
            slots_[j] = slot{};
            hole = j;
        }
    }
}

void kest_void_pointer_map::list(std::vector<void*>& out) const {
    for (int32_t i = 0; i < capacity_; ++i) {
        if (slots_[i].value) out.push_back(slots_[i].value);
    }
}
