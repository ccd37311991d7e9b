/*
 * Registers each socket with the socket world on construction, and gives up its TLS object and
 * handle on destruction. Between the two, the close time set by subclasses is compared with the
 * main loop's clock, and trace lines are built from the names that the subclass supplies.
 */
#include "net/server_socket.h"

#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"
#include "net/socket_world.h"

kest_server_socket::kest_server_socket(uint32_t kind_flags) : kind_flags_(kind_flags) {
    kest_socket_world_add(this);
}

kest_server_socket::~kest_server_socket() {
    SSL_free(ssl_);
    ssl_ = nullptr;
    if (!kest_socket_world_destruct_locked())
        library_code_notify("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK.", KEST_NOTIFY_SOFTFAIL,
                            KEST_AREA_SERVER_SOCKET);
    socket_.close();
}

// Zero means no request; with a close time of 110 this is false at second 109 and true from 110
// on.
bool kest_server_socket::close_time_reached() const { return close_time_ != 0 && server_time_s >= close_time_; }

void kest_server_socket::trace(const char* text) {
    if (!kest_socket_debug_enabled()) return;
    kest_string_buffer line;
    line.append_printf("SOCKET_DEBUG - (%p) '%s/%s' [%s:%d] %s", static_cast<void*>(this), name(), type_name(),
                       peer_address_text_, port_, text);
    library_code_notify(line.text(), KEST_NOTIFY_DEBUG, KEST_AREA_SERVER_SOCKET);
}
