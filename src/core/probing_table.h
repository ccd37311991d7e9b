// The open-addressing table behind kest_void_pointer_container and
// kest_void_pointer_map: linear probing over a power-of-two number of slots,
// starting at 32 and doubling before an add would take the load past one
// half. It never shrinks, and removal shifts the following entries back
// instead of leaving markers, so no probe path is ever broken.
//
// A Slot is a small struct with `void* value` (null in a free slot),
// `uint32_t hash`, and `void release()`, which frees what the slot owns
// besides its value (the map's key copy). Problems are logged with the
// owning class's name, as "Error in <owner>::grow(), ...".
#pragma once

#include <cstdint>
#include <new>

#include "core/notify.h"
#include "core/string_buffer.h"

template <class Slot>
class kest_probing_table {
public:
    static constexpr int32_t initial_capacity = 32;

    explicit kest_probing_table(const char* owner) : owner_(owner) {
        slots_ = new (std::nothrow) Slot[initial_capacity]();
        if (!slots_) {
            report("()", ", initial table alloc failed.", KEST_NOTIFY_HARDFAIL);
            return;
        }
        capacity_ = initial_capacity;
        mask_ = static_cast<uint32_t>(capacity_ - 1);
    }
    ~kest_probing_table() {
        for (int32_t i = 0; i < capacity_; ++i)
            if (slots_[i].value) slots_[i].release();
        delete[] slots_;
    }
    kest_probing_table(const kest_probing_table&) = delete;
    kest_probing_table& operator=(const kest_probing_table&) = delete;

    bool usable() const { return slots_ != nullptr; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    Slot& at(int32_t i) { return slots_[i]; }
    const Slot& at(int32_t i) const { return slots_[i]; }

    // Where a probe for hash ended: the slot holding the entry for which
    // `same(slot)` holds, else the free slot where it would go. Both are -1
    // when the probe went the whole way round.
    struct probe {
        int32_t found = -1;
        int32_t free = -1;
    };
    template <class Same>
    probe look_up(uint32_t hash, Same same) const {
        probe result;
        if (!slots_) return result;
        uint32_t home = hash & mask_;
        uint32_t j = home;
        do {
            const Slot& s = slots_[j];
            if (!s.value) {
                result.free = static_cast<int32_t>(j);
                return result;
            }
            if (s.hash == hash && same(s)) {
                result.found = static_cast<int32_t>(j);
                return result;
            }
            j = (j + 1) & mask_;
        } while (j != home);
        return result;
    }

    // Call before looking up where to add: doubles the table when it is half full.
    void make_room_for_one() {
        if (slots_ && count_ > capacity_ / 2) grow();
    }
    // Puts a new entry into the free slot that look_up found.
    void fill(int32_t free_slot, const Slot& entry) {
        slots_[free_slot] = entry;
        ++count_;
    }
    // Releases the entry in slot i and closes the gap it leaves.
    void erase(int32_t i) {
        slots_[i].release();
        slots_[i] = Slot{};
        --count_;
        compact_after_remove(static_cast<uint32_t>(i));
    }

    template <class Visit>
    void for_each(Visit visit) const {
        for (int32_t i = 0; i < capacity_; ++i)
            if (slots_[i].value) visit(slots_[i]);
    }

    // "Error in <owner><method><what>" into the log, e.g. method "::add()", what ", table full?".
    void report(const char* method, const char* what, uint32_t flags = KEST_NOTIFY_SANITY) const {
        kest_string_buffer message;
        message.append("Error in ").append(owner_).append(method).append(what);
        library_code_notify(message.text(), flags, KEST_AREA_CORE);
    }

private:
    // Whether the entry at j, whose home slot is h, must move into the hole d:
    // it must unless h lies cyclically in (d, j].
    static bool belongs_before_hole(uint32_t d, uint32_t j, uint32_t h) {
        return (d < j && (h <= d || h > j)) || (d > j && h <= d && h > j);
    }

    void grow() {
        int32_t new_capacity = capacity_ * 2;
        Slot* fresh = new (std::nothrow) Slot[static_cast<size_t>(new_capacity)]();
        if (!fresh) {
            // Keep the old table: it still has free slots, only the probes get longer.
            report("::grow()", ", table alloc failed.", KEST_NOTIFY_HARDFAIL);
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
                report("::move_insert()", ", table full?");
                slots_[i].release();
                continue;
            }
            fresh[j] = slots_[i];
        }
        delete[] slots_;
        slots_ = fresh;
        capacity_ = new_capacity;
        mask_ = new_mask;
    }

    void compact_after_remove(uint32_t hole) {
        for (uint32_t j = (hole + 1) & mask_;; j = (j + 1) & mask_) {
            if (j == hole) {
                report("::compact_after_remove()", ", table full?");
                return;
            }
            if (!slots_[j].value) return;
            if (belongs_before_hole(hole, j, slots_[j].hash & mask_)) {
                slots_[hole] = slots_[j];
                slots_[j] = Slot{};
                hole = j;
            }
        }
    }

    const char* owner_;
    Slot* slots_ = nullptr;
    int32_t capacity_ = 0;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};
