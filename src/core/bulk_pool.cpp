/*
 * Objects are carved from malloc'd blocks and handed out through a free list whose link occupies
 * the first word of each free object. take() pops that list, calling kest_bulk_allocate() when it
 * is empty, and give_back() pushes onto it, so the object returned last is taken first. A second
 * list runs through the block headers, and it is the one the destructor walks. The two totals are
 * atomics shared by all pools; a pool's own lists have no lock.
 */
#include "core/bulk_pool.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/notify.h"
#include "core/string_buffer.h"

namespace {
std::atomic<int64_t> total_bytes{0};
std::atomic<int64_t> total_chunks{0};

// Each block starts with a header that links the pool's blocks together;
// its size keeps the objects after it aligned as malloc aligns.
constexpr size_t chunk_header = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

// A free object must have room for one link, so a pointer is the smallest size. With 8-byte
// pointers, 3 becomes 8, 20 becomes 24 and 24 stays 24.
int32_t rounded_object_size(int32_t size) {
    const int32_t word = static_cast<int32_t>(sizeof(void*));
    if (size < word) return word;
    return (size + word - 1) / word * word;
}

void report_refill(const char* what, int32_t objects, const kest_bulk_pool& pool, uint32_t flags) {
    kest_string_buffer msg;
    int32_t size = pool.object_size();
    msg.append_printf(what, objects, size, objects * size, pool.type_name());
    library_code_notify(msg.text(), flags, KEST_AREA_BULK_ALLOCATE);
}
}  // namespace

kest_bulk_pool::kest_bulk_pool(const char* type_name, int32_t object_size, int32_t bytes_per_refill,
                               bool clear_on_take)
    : type_name_(type_name ? type_name : "(null)"),
      bulk_size_(bytes_per_refill),
      object_size_(rounded_object_size(object_size)),
      clear_on_take_(clear_on_take) {}

kest_bulk_pool::~kest_bulk_pool() {
    while (chunks_) {
        // Read before free(), because the link lies inside the block being released.
        void* next = *static_cast<void**>(chunks_);
        free(chunks_);
        chunks_ = next;
    }
}

void* kest_bulk_pool::take() {
    if (!free_list_) kest_bulk_allocate(*this);
    void* object = free_list_;
    // The link must be taken out before the memset wipes it or the caller writes over it.
    free_list_ = *static_cast<void**>(object);
    if (clear_on_take_) memset(object, 0, static_cast<size_t>(object_size_));
    return object;
}

void kest_bulk_pool::give_back(void* object) {
    if (!object) return;
    *static_cast<void**>(object) = free_list_;
    free_list_ = object;
}

void kest_bulk_allocate(kest_bulk_pool& pool) {
    int32_t size = pool.object_size_;
    // A refill of 1000 bytes with 24-byte objects gives 41; the block header comes on top of that.
    int32_t objects = pool.bulk_size_ / size;
    if (objects < 1) objects = 1;
    report_refill("Allocating %6d objects of size %6d (%9d bytes), type '%s'", objects, pool, KEST_NOTIFY_INFO);

    char* block = static_cast<char*>(malloc(chunk_header + static_cast<size_t>(objects) * static_cast<size_t>(size)));
    if (!block) {
        report_refill("Error in kest_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), type "
                      "'%s'.  Trying single object.",
                      objects, pool, KEST_NOTIFY_HARDFAIL);
        block = static_cast<char*>(malloc(chunk_header + static_cast<size_t>(size)));
        if (!block) {
            report_refill("Error in kest_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), type "
                          "'%s'.  Failing and exiting.",
                          objects, pool, KEST_NOTIFY_HARDFAIL);
            exit(1);
        }
        // The linking and the totals below must count just the one object this smaller block
        // holds.
        objects = 1;
    }
    *reinterpret_cast<void**>(block) = pool.chunks_;
    pool.chunks_ = block;
    ++pool.chunk_count_;

    // Link back to front so the free list runs in address order.
    char* first = block + chunk_header;
    for (int32_t i = objects - 1; i >= 0; --i) {
        void* object = first + static_cast<size_t>(i) * static_cast<size_t>(size);
        *static_cast<void**>(object) = pool.free_list_;
        pool.free_list_ = object;
    }
    // Counts object bytes without the header, and the destructor does not subtract them.
    total_bytes += int64_t{objects} * size;
    ++total_chunks;
}

int64_t kest_bulk_total_bytes() { return total_bytes.load(); }
int64_t kest_bulk_total_chunks() { return total_chunks.load(); }
