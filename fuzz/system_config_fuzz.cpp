// The system configuration reader on a file of any bytes: loading never
// fails on the content past its declaration, and the values it keeps stay
// within their limits.
#include <string>

#include "config/system_config.h"
#include "config_fuzz_support.h"

namespace {
std::string file_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    file_path = fuzz::set_up_config_directory() + "/fuzz.cfg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file(file_path, data, size);
    kest_client_system_config config;
    if (config.load_system_config_file("fuzz.cfg")) {
        FUZZ_CHECK(!config.uuid.empty());
        FUZZ_CHECK(config.uuid.size() <= kest_client_system_config::max_uuid);
        FUZZ_CHECK(config.curr_config.size() <= kest_client_system_config::max_curr_config);
    }
    return 0;
}
