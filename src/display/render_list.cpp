#include "display/render_list.h"

void kest_render_list::append(const char* text, int32_t length, uint32_t color, int32_t flags, int32_t code) {
    kest_render_list_entry& entry = entries_.emplace_back();
    entry.text.assign(text, static_cast<size_t>(length));
    entry.red = static_cast<int32_t>((color >> 16) & 0xff);
    entry.green = static_cast<int32_t>((color >> 8) & 0xff);
    entry.blue = static_cast<int32_t>(color & 0xff);
    entry.flags = static_cast<uint8_t>(flags);
    entry.code = static_cast<uint8_t>(code);
}
