// kest_pointer_queue: a first-in first-out queue of non-owning pointers.
// Nodes come from the process-wide pool "kest_pointer_queue pool" and go back
// to it when popped or cleared. Belongs to one thread at a time.
#pragma once

#include <cstdint>

class kest_bulk_pool;

class kest_pointer_queue {
public:
    kest_pointer_queue() = default;
    ~kest_pointer_queue() { clear(); }
    kest_pointer_queue(const kest_pointer_queue&) = delete;
    kest_pointer_queue& operator=(const kest_pointer_queue&) = delete;

    void push(void* thing);
    // The oldest pointer, or null when the queue is empty.
    void* pop();
    int32_t count() const { return count_; }
    void clear();

private:
    struct node {
        void* thing;
        node* next;
    };
    static kest_bulk_pool& node_pool();

    node* head_ = nullptr;
    node** tail_link_ = &head_;  // the last node's link, or head_ when empty
    int32_t count_ = 0;
};
