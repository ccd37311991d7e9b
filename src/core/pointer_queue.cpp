/*
 * Links nodes in arrival order: push writes through tail_link_, which names either head_ or the
 * last node's next, so an empty queue needs no separate branch.
 */
#include "core/pointer_queue.h"

#include "core/bulk_pool.h"

kest_bulk_pool& kest_pointer_queue::node_pool() {
    // Never destroyed: queues inside other process-wide objects may still hand nodes back at exit.
    static kest_bulk_pool* pool = new kest_bulk_pool("kest_pointer_queue pool", sizeof(node), 4096);
    return *pool;
}

void kest_pointer_queue::push(void* thing) {
    node* n = static_cast<node*>(node_pool().take());
    n->thing = thing;
    n->next = nullptr;
    *tail_link_ = n;
    tail_link_ = &n->next;
    ++count_;
}

void* kest_pointer_queue::pop() {
    node* n = head_;
    if (!n) return nullptr;
    head_ = n->next;
    // The freed node held the link tail_link_ named; left alone, the next push would write into a
    // pooled node.
    if (!head_) tail_link_ = &head_;
    --count_;
    void* thing = n->thing;
    node_pool().give_back(n);
    return thing;
}

void kest_pointer_queue::clear() {
    while (head_) pop();
}
