/*
 * Queues bytes in a linked list of fixed-size buffers, which write() fills at the tail and
 * read_block() drains at the head. write_buffer_ is the tail while that has room and null
 * otherwise, which is what makes write() link a new buffer. Drained buffers move to the
 * process-wide free list, where another queue may pick them up. The lock covers that list alone,
 * not a queue's own pointers and counts.
 */
#include "core/data_queue.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/notify.h"

namespace {
// The free list is shared by every queue; the updater thread's HTTP client
// uses queues too, so it takes a lock.
std::mutex free_list_lock;
private_socket_queue_buffer* free_list = nullptr;
int32_t free_list_length = 0;

// The lock is dropped before malloc, so a slow allocation does not hold up other threads. The
// result may be null, and its fields are stale or unset until try_create_new_buffer() sets them.
private_socket_queue_buffer* get_buffer() {
    {
        std::lock_guard<std::mutex> hold(free_list_lock);
        if (free_list) {
            private_socket_queue_buffer* b = free_list;
            free_list = b->next;
            --free_list_length;
            return b;
        }
    }
    return static_cast<private_socket_queue_buffer*>(malloc(sizeof(private_socket_queue_buffer)));
}

void release_buffer(private_socket_queue_buffer* b) {
    std::lock_guard<std::mutex> hold(free_list_lock);
    b->next = free_list;
    free_list = b;
    ++free_list_length;
}

void report(const char* message, uint32_t flags = KEST_NOTIFY_SANITY) {
    library_code_notify(message, flags, KEST_AREA_SOCKET);
}
}  // namespace

int32_t kest_data_queue::free_buffer_count() {
    std::lock_guard<std::mutex> hold(free_list_lock);
    return free_list_length;
}

// Does not check the limit; write() does that before calling. On failure the queue is left as it
// was.
bool kest_data_queue::try_create_new_buffer() {
    private_socket_queue_buffer* b = get_buffer();
    if (!b) {
        report("Error in kest_data_queue::try_create_new_buffer(), memory allocation fail in "
               "private_socket_queue_buffer::get_buffer().",
               KEST_NOTIFY_HARDFAIL);
        return false;
    }
    b->written = 0;
    b->read_position = 0;
    b->next = nullptr;
    if (last_) {
        last_->next = b;
    } else {
        first_ = b;
    }
    last_ = b;
    write_buffer_ = b;
    ++buffer_count_;
    full_ = false;
    return true;
}

int32_t kest_data_queue::write(const char* text) {
    if (!text) return 0;
    // The cap keeps the length within int32_t, so the cast cannot turn it negative.
    return write(text, static_cast<int32_t>(strnlen(text, INT32_MAX)));
}

int32_t kest_data_queue::write(const void* bytes, int32_t count) {
    if (!bytes || count <= 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int32_t stored = 0;
    while (stored < count) {
        if (!write_buffer_) {
            // Tested only when another buffer is needed. With a limit of 1, writing 4072 bytes
            // stores them all and leaves full() false; the next write stores 0 and sets it.
            if (buffer_limit_ > 0 && buffer_count_ >= buffer_limit_) {
                full_ = true;
                break;
            }
            if (!try_create_new_buffer()) break;
        }
        private_socket_queue_buffer* b = write_buffer_;
        int32_t room = private_socket_queue_buffer::data_size - b->written;
        int32_t n = count - stored < room ? count - stored : room;
        memcpy(b->data + b->written, in + stored, static_cast<size_t>(n));
        b->written += n;
        stored += n;
        // Dropping the pointer at once lets read_block() release a filled buffer without
        // write_buffer_ still pointing to it.
        if (b->written == private_socket_queue_buffer::data_size) write_buffer_ = nullptr;
    }
    return stored;
}

int32_t kest_data_queue::read_block(void* destination, int32_t size) {
    if (!destination || size <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t copied = 0;
    while (first_) {
        private_socket_queue_buffer* b = first_;
        int32_t waiting = b->written - b->read_position;
        int32_t n = size - copied < waiting ? size - copied : waiting;
        memcpy(out + copied, b->data + b->read_position, static_cast<size_t>(n));
        b->read_position += n;
        copied += n;
        if (b->read_position < b->written) break;  // the destination is full

        // A partly filled buffer stays linked even when all of it has been read, because
        // write_buffer_ still points to it and later writes go on there.
        if (b->written < private_socket_queue_buffer::data_size) {
            // The buffer being written: everything there is has been read.
            if (b->next) report("Warning in kest_data_queue::read_block(), more buffers in list than expected.");
            break;
        }
        first_ = b->next;
        if (!first_) last_ = nullptr;
        // release_buffer() overwrites the next link, so first_ has to move on before this call.
        release_buffer(b);
        --buffer_count_;
        full_ = false;
        if (copied == size) break;
    }
    return copied;
}

int32_t kest_data_queue::bytes_available() const {
    if (!first_) return 0;
    if (first_->read_position >= first_->written) {
        if (first_->next) report("Warning in kest_data_queue::read_block(), top buffer empty in list of other buffers.");
        return 0;
    }
    int32_t total = 0;
    for (const private_socket_queue_buffer* b = first_; b; b = b->next) total += b->written - b->read_position;
    return total;
}

// Sums the bytes written, not those unread, since read space comes back only when its buffer is
// released. With a limit of 2, writing and reading 100 bytes leaves 8144 - 100 = 8044.
int32_t kest_data_queue::get_remaining_space() const {
    if (buffer_limit_ <= 0) return -1;
    int64_t used = 0;
    for (const private_socket_queue_buffer* b = first_; b; b = b->next) used += b->written;
    // Multiplied in 64 bits, as a large limit times 4072 would not fit in 32; the result is capped
    // on return.
    int64_t space = int64_t{buffer_limit_} * private_socket_queue_buffer::data_size - used;
    if (space < 0) {
        report("Warning in kest_data_queue::get_remaining_space(), negative available space?");
        return 0;
    }
    return space > INT32_MAX ? INT32_MAX : static_cast<int32_t>(space);
}

// A drained buffer with room left stays in the list, so a non-null first_ alone does not mean that
// bytes are waiting.
bool kest_data_queue::is_empty() const {
    return !first_ || (!first_->next && first_->read_position >= first_->written);
}

void kest_data_queue::clear() {
    while (first_) {
        private_socket_queue_buffer* b = first_;
        first_ = b->next;
        release_buffer(b);
    }
    last_ = nullptr;
    write_buffer_ = nullptr;
    buffer_count_ = 0;
    full_ = false;
}
