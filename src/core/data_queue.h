// kest_data_queue: a byte queue for pending socket and HTTP data.
//
// Bytes live in a list of private_socket_queue_buffer records of 4072 data
// bytes each; they are written at the end and read from the front. A queue
// may be limited to a number of buffers: a write that reaches the limit stops
// there, returns what it stored and sets the "full" flag, which the next read
// that frees a buffer clears. Released buffers go to one process-wide free
// list, shared by all queues, and are reused before new memory is taken; they
// are never returned to the system. A queue belongs to one thread at a time.
#pragma once

#include <cstdint>

struct private_socket_queue_buffer {
    static constexpr int32_t data_size = 4072;

    int32_t written;        // bytes stored in data
    int32_t read_position;  // bytes of data already read
    private_socket_queue_buffer* next;
    uint8_t data[data_size];
};

class kest_data_queue {
public:
    // A buffer_limit of zero or less means no limit.
    explicit kest_data_queue(int32_t buffer_limit = 0) : buffer_limit_(buffer_limit) {}
    ~kest_data_queue() { clear(); }
    kest_data_queue(const kest_data_queue&) = delete;
    kest_data_queue& operator=(const kest_data_queue&) = delete;

    // Both return the bytes stored, fewer than offered when the limit was reached.
    int32_t write(const char* text);  // up to its terminator
    int32_t write(const void* bytes, int32_t count);
    // Copies up to size bytes out, oldest first; returns the bytes copied.
    int32_t read_block(void* destination, int32_t size);

    int32_t bytes_available() const;
    // Bytes that can still be written before the limit, counting bytes already
    // read from the first buffer as used; -1 when the queue has no limit.
    int32_t get_remaining_space() const;
    bool is_empty() const;
    // Every buffer back to the free list; the full flag is cleared.
    void clear();

    bool full() const { return full_; }
    int32_t buffer_count() const { return buffer_count_; }
    int32_t buffer_limit() const { return buffer_limit_; }

    // Buffers waiting on the process-wide free list.
    static int32_t free_buffer_count();

private:
    bool try_create_new_buffer();

    private_socket_queue_buffer* first_ = nullptr;  // read from here
    private_socket_queue_buffer* write_buffer_ = nullptr;  // null when the last buffer is full or none exists
    private_socket_queue_buffer* last_ = nullptr;
    int32_t buffer_limit_;
    int32_t buffer_count_ = 0;
    bool full_ = false;
};
