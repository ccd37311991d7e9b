// Points the process-wide debug log at a scratch file for one test and reads it back.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/debug_log.h"

class log_capture {
public:
    log_capture() {
        char name[] = "/tmp/ormhold_log_XXXXXX";
        int fd = mkstemp(name);
        // mkstemp is used only to reserve a unique name; the log opens the file again by path.
        if (fd >= 0) ::close(fd);
        path_ = name;
        // Saved so that a test may change debug_level freely. The log and the level are
        // process-wide, so nested captures must end in reverse order, as scoped objects do.
        saved_level_ = debug_level;
        kest_debug_logfile().announce = false;
        kest_debug_logfile().open(path_.c_str());
    }
    ~log_capture() {
        kest_debug_logfile().close();
        kest_debug_logfile().announce = true;
        debug_level = saved_level_;
        unlink(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int saved_level_;
};
