/*
 * Exercises a byte queue built from fixed-size buffers: writes append at the tail, reads consume
 * from the head, and wholly read buffers go back to a free list shared by the queues. The tests
 * follow the byte counts, the optional buffer limit with its full flag, and the reuse of freed
 * buffers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_queue.h"
#include "support/log_capture.h"

namespace {
constexpr int32_t buffer_bytes = private_socket_queue_buffer::data_size;

// The values repeat every 251 bytes, which does not divide the 4072-byte buffer. Equal offsets in
// neighbouring buffers therefore differ, and swapped or skipped buffers show up in a comparison.
std::vector<uint8_t> pattern(size_t n, unsigned seed = 0) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return bytes;
}
}  // namespace

TEST(data_queue, limit_of_two_buffers_sets_and_clears_the_full_flag) {
    kest_data_queue queue(2);
    std::vector<uint8_t> data = pattern(2 * buffer_bytes + 100);
    EXPECT_EQ(queue.write(data.data(), 2 * buffer_bytes), 8144);
    EXPECT_FALSE(queue.full());
    EXPECT_EQ(queue.get_remaining_space(), 0);
    // Filling the queue exactly does not set the flag; the refused write of one more byte does.
    EXPECT_EQ(queue.write(data.data() + 8144, 1), 0);
    EXPECT_TRUE(queue.full());
    EXPECT_EQ(queue.bytes_available(), 8144);

    std::vector<uint8_t> out(buffer_bytes);
    EXPECT_EQ(queue.read_block(out.data(), buffer_bytes - 1), buffer_bytes - 1);
    EXPECT_TRUE(queue.full());  // the first buffer is not wholly read yet
    EXPECT_EQ(queue.get_remaining_space(), 0);  // bytes read from the first buffer still count
    // The last byte of the first buffer releases it, which clears the flag and gives back 4072
    // bytes of space at once.
    EXPECT_EQ(queue.read_block(out.data() + buffer_bytes - 1, 1), 1);
    EXPECT_FALSE(queue.full());
    EXPECT_EQ(queue.buffer_count(), 1);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + buffer_bytes), out);
    EXPECT_EQ(queue.get_remaining_space(), buffer_bytes);

    // Writing goes on where it stopped.
    EXPECT_EQ(queue.write(data.data() + 8144, 100), 100);
    std::vector<uint8_t> rest(buffer_bytes + 100);
    EXPECT_EQ(queue.read_block(rest.data(), static_cast<int32_t>(rest.size())), buffer_bytes + 100);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + buffer_bytes, data.end()), rest);
    EXPECT_TRUE(queue.is_empty());
}

TEST(data_queue, bytes_come_out_in_order_whatever_the_read_and_write_sizes) {
    std::vector<uint8_t> data = pattern(5 * buffer_bytes + 1234, 3);
    // Each pair is write size, then read size. 4071 and 4073 miss the buffer size by one on either
    // side, so the boundaries drift through the chunks.
    const int32_t sizes[][2] = {{1, 1}, {4072, 4072}, {4071, 4073}, {10000, 333}, {333, 10000}, {99999, 99999}};
    for (const auto& s : sizes) {
        kest_data_queue queue;  // no limit
        std::vector<uint8_t> out;
        size_t written = 0;
        std::vector<uint8_t> chunk(static_cast<size_t>(s[1]));
        while (written < data.size() || !queue.is_empty()) {
            if (written < data.size()) {
                int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(s[0]), data.size() - written));
                ASSERT_EQ(queue.write(data.data() + written, n), n);
                written += static_cast<size_t>(n);
            }
            // What is queued must equal what was written minus what was read, after each write.
            EXPECT_EQ(queue.bytes_available(), static_cast<int32_t>(written - out.size()));
            int32_t got = queue.read_block(chunk.data(), s[1]);
            out.insert(out.end(), chunk.begin(), chunk.begin() + got);
        }
        EXPECT_EQ(out, data) << "writes of " << s[0] << ", reads of " << s[1];
        EXPECT_LE(queue.buffer_count(), 1);
    }
}

TEST(data_queue, text_writes_empty_states_and_clear) {
    log_capture log;
    kest_data_queue queue;
    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.bytes_available(), 0);
    // -1 means that the queue has no limit, as distinct from 0 for no space left.
    EXPECT_EQ(queue.get_remaining_space(), -1);
    EXPECT_EQ(queue.write("look north\n"), 11);
    EXPECT_EQ(queue.write(nullptr), 0);
    EXPECT_FALSE(queue.is_empty());

    char out[32] = {};
    EXPECT_EQ(queue.read_block(out, sizeof out), 11);
    EXPECT_STREQ(out, "look north\n");
    // The partly written buffer stays for further writes, wholly read.
    EXPECT_EQ(queue.buffer_count(), 1);
    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.read_block(out, sizeof out), 0);

    std::vector<uint8_t> data = pattern(3 * buffer_bytes);
    queue.write(data.data(), static_cast<int32_t>(data.size()));
    // The buffer left from the text has 11 bytes used, so 12216 more bytes go in as 4061 + 4072 +
    // 4072 + 11 and occupy four buffers. The count is compared as a difference because the free
    // list outlives a single queue.
    int32_t free_before = kest_data_queue::free_buffer_count();
    queue.clear();
    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.buffer_count(), 0);
    EXPECT_EQ(kest_data_queue::free_buffer_count(), free_before + 4);

    // New buffers come from the free list first.
    kest_data_queue other(1);
    other.write("x");
    EXPECT_EQ(kest_data_queue::free_buffer_count(), free_before + 3);
    EXPECT_EQ(log.text(), "");
}
