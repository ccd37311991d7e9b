/*
 * Turns a report into one log line, or defers it when it comes from the bulk allocator.
 * notify_lock is held while a report is handled; a caller that finds it taken writes a stamped
 * warning and its raw message instead of waiting, so a report made from inside another neither
 * deadlocks nor recurses. Deferred reports pass through the event scheduler and take the same lock
 * when they run.
 */
#include "core/notify.h"

#include <atomic>
#include <cstring>

#include "core/debug_log.h"
#include "core/event_scheduler.h"
#include "core/string_buffer.h"

namespace {

struct area_name {
    uint32_t area;
    const char* name;
};

const area_name area_names[] = {
    {100, "kest_core"},
    {101, "kest_socket"},
    {102, "kest_http"},
    {104, "kest_ssl"},
    {105, "kest_xml"},
    {106, "kest_threads"},
    {107, "kest_oggdec"},
    {108, "kest_bulk_allocate"},
    {109, "kest_sigsafe_logfile"},
    {110, "kest_http_download"},
    {111, "kest_updater"},
    {200, "kest_rpc_basic_framer"},
    {201, "kest_rpc_proto_framer"},
    {203, "kest_rpc_auth_channel"},
    {204, "kest_rpc_channel_interface"},
    {300, "kest_server_main"},
    {301, "kest_server_socket"},
    {306, "kest_server_rpc_socket"},
    {801, "kest_client_configdir"},
    {802, "kest_client_audio_playout"},
    {900, "kest_rsalib"},
};

// Indexed by bit number: entry i is the suffix for flag 1 << i, so the order must follow
// kest_notify_flags.
const char* const flag_suffixes[] = {".hardfail", ".softfail", ".sanity", ".perf",  ".ferr",
                                     ".fwarn",    ".perr",     ".pwarn",  ".info", ".debug"};

// Guards against a report made while a report is being made (on any thread).
std::atomic<bool> notify_lock{false};

// Flags 0x101 in area 102 give the prefix "kest_http.hardfail.info". The info bit raises the
// needed level to 3 even beside a hardfail bit.
bool print_report(const char* message, uint32_t flags, uint32_t area) {
    kest_string_buffer prefix;
    prefix.append(kest_debug_area_name(area));
    for (int bit = 0; bit < 10; ++bit)
        if (flags & (1u << bit)) prefix.append(flag_suffixes[bit]);

    if (flags == 0) return false;
    int32_t needed = (flags & KEST_NOTIFY_INFO) ? 3 : 1;
    if (debug_level < needed) return false;
    return debug_printf("%s %s\n", prefix.text(), message ? message : "(null)");
}

void run_deferred_report(const char* message, int32_t flags, int32_t area) {
    if (notify_lock.exchange(true)) {
        debug_log_stamped("Warning in library_code_notify(), reentry lock violated.  String was:  ");
        debug_log_stamped(message);
        // Returns without clearing the flag, which belongs to the report still in progress.
        return;
    }
    print_report(message, static_cast<uint32_t>(flags), static_cast<uint32_t>(area));
    notify_lock = false;
}

}  // namespace

const char* kest_debug_area_name(uint32_t area) {
    for (const area_name& entry : area_names)
        if (entry.area == area) return entry.name;
    return "kest_unknown";
}

bool library_code_notify(const char* message, uint32_t flags, uint32_t area) {
    if (notify_lock.exchange(true)) {
        debug_log_stamped("Warning in library_code_notify(), reentry lock violated.  String was:  ");
        return debug_log_stamped(message);
    }

    bool result;
    if (area == KEST_AREA_BULK_ALLOCATE) {
        // The allocator may be reporting from deep inside an allocation: write the
        // alarm now, print the report itself later from the main loop.
        result = true;
        if (flags & (KEST_NOTIFY_HARDFAIL | KEST_NOTIFY_SOFTFAIL | KEST_NOTIFY_SANITY)) {
            debug_log_stamped_tag("bulk_alloc", message);
            result = debug_log_stamped("library_code_notify - Error in bulk allocator, system is probably going down.");
        }
        // The event copies the message, so the caller's buffer need not outlive this call.
        // notify_lock is still held here, so a report made while the event is being added takes
        // the reentry path.
        kest_event_scheduler::instance().add(
            new kest_event_c1_i1_i2(run_deferred_report, message, static_cast<int32_t>(flags),
                                    static_cast<int32_t>(area)),
            0);
    } else {
        result = print_report(message, flags, area);
    }
    notify_lock = false;
    return result;
}
