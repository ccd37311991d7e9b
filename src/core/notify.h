// The framework's structured report call. Every framework module reports
// problems with library_code_notify(message, severity flags, debug area).
// A report is printed as "<module name><suffix per flag> <message>\n",
// at debug_level >= 1, or >= 3 when the info flag is set; flags 0 prints nothing.
#pragma once

#include <cstdint>

enum kest_notify_flags : uint32_t {
    KEST_NOTIFY_HARDFAIL = 0x001,
    KEST_NOTIFY_SOFTFAIL = 0x002,
    KEST_NOTIFY_SANITY = 0x004,
    KEST_NOTIFY_PERF = 0x008,
    KEST_NOTIFY_FERR = 0x010,
    KEST_NOTIFY_FWARN = 0x020,
    KEST_NOTIFY_PERR = 0x040,
    KEST_NOTIFY_PWARN = 0x080,
    KEST_NOTIFY_INFO = 0x100,
    KEST_NOTIFY_DEBUG = 0x200,
};

enum kest_debug_area : uint32_t {
    KEST_AREA_CORE = 100,
    KEST_AREA_SOCKET = 101,
    KEST_AREA_HTTP = 102,
    KEST_AREA_SSL = 104,
    KEST_AREA_XML = 105,
    KEST_AREA_THREADS = 106,
    KEST_AREA_OGGDEC = 107,
    KEST_AREA_BULK_ALLOCATE = 108,
    KEST_AREA_SIGSAFE_LOGFILE = 109,
    KEST_AREA_HTTP_DOWNLOAD = 110,
    KEST_AREA_UPDATER = 111,
    KEST_AREA_RPC_BASIC_FRAMER = 200,
    KEST_AREA_RPC_PROTO_FRAMER = 201,
    KEST_AREA_RPC_AUTH_CHANNEL = 203,
    KEST_AREA_RPC_CHANNEL_INTERFACE = 204,
    KEST_AREA_SERVER_MAIN = 300,
    KEST_AREA_SERVER_SOCKET = 301,
    KEST_AREA_SERVER_RPC_SOCKET = 306,
    KEST_AREA_CLIENT_CONFIGDIR = 801,
    KEST_AREA_CLIENT_AUDIO_PLAYOUT = 802,
    KEST_AREA_RSALIB = 900,
};

// "kest_unknown" for an area without a name.
const char* kest_debug_area_name(uint32_t area);

// Returns the result of the last write (false when nothing was printed).
bool library_code_notify(const char* message, uint32_t flags, uint32_t area);
