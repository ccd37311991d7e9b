// kest_bulk_pool: a typed free list of fixed-size objects for things created
// often (text chunks, socket buffers, queue nodes), refilled from the system
// in large blocks so hot paths do not call the allocator per object.
//
// Memory taken by a pool is never given back while the pool lives; objects
// given back go on its free list for reuse. Used from one thread (the GUI
// thread) only. Objects are aligned for pointers; types needing more do not
// belong in a pool.
#pragma once

#include <cstdint>

class kest_bulk_pool {
public:
    // type_name appears in the log and must outlive the pool (a literal).
    // object_size is in bytes and is rounded up to whole pointers;
    // bytes_per_refill is what one refill asks the system for (at least one object).
    // With clear_on_take every object handed out is zero-filled.
    kest_bulk_pool(const char* type_name, int32_t object_size, int32_t bytes_per_refill, bool clear_on_take = false);
    // Returns every block to the system: objects still taken become invalid.
    ~kest_bulk_pool();
    kest_bulk_pool(const kest_bulk_pool&) = delete;
    kest_bulk_pool& operator=(const kest_bulk_pool&) = delete;

    // Never null: when the system has no memory left the process exits (status 1).
    void* take();
    // A null object is ignored.
    void give_back(void* object);

    const char* type_name() const { return type_name_; }
    int32_t object_size() const { return object_size_; }
    int32_t bytes_per_refill() const { return bulk_size_; }
    int32_t chunk_count() const { return chunk_count_; }

private:
    friend void kest_bulk_allocate(kest_bulk_pool& pool);

    void* free_list_ = nullptr;  // the first word of each free object links to the next
    const char* type_name_;
    int32_t bulk_size_;
    int32_t object_size_;
    bool clear_on_take_;
    void* chunks_ = nullptr;  // blocks obtained so far, linked through their first word
    int32_t chunk_count_ = 0;
};

// Refills the pool's free list with one block of objects, linked in address
// order, and logs the refill. When the block cannot be had it falls back to a
// single object; when even that fails it logs and exits the process with status 1.
void kest_bulk_allocate(kest_bulk_pool& pool);

// Process-wide totals over every pool: bytes obtained and blocks obtained.
int64_t kest_bulk_total_bytes();
int64_t kest_bulk_total_chunks();
