// A soundpack published by nginx on loopback: files under <site>/soundpack
// with the compressed list written by the list writer, and an empty local
// soundpack directory to update.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "http_test_servers.h"
#include "updater/remote_list_writer.h"

namespace http_test {

class soundpack_site {
public:
    // The local soundpack directory is <root>/soundpack, as the client keeps it.
    soundpack_site() : published_(site_ / "soundpack"), local_((local_dir_.path() / "soundpack").string() + "/") {
        fs::create_directories(local_);
    }

    void add(const std::string& name, const std::string& content) { write_file(published_ / name, content); }
    void remove(const std::string& name) { fs::remove(published_ / name); }
    // Writes the list for the published files, or the given list text as is.
    void publish() {
        std::string error;
        ASSERT_TRUE(kest_write_soundpack_file_list(published_.c_str(), list_path().c_str(), &error)) << error;
    }
    void publish_list_text(const std::string& text) { write_file(list_path(), gzip(text)); }
    std::string list_path() const { return (published_ / "file_manifest_audio.txt.gz").string(); }

    // nginx_server's extra directives, for example a rate limit.
    bool start_server(const std::string& extra = "") {
        server_ = std::make_unique<nginx_server>(site_.path(), nullptr, extra);
        return server_->up();
    }
    int port() const { return server_->port(); }
    nginx_server& server() { return *server_; }
    // The local soundpack directory, ending in "/".
    const std::string& local() const { return local_; }
    // The directory whose soundpack/ is the local one (a client's configuration directory).
    const fs::path& local_root() const { return local_dir_.path(); }
    fs::path local_file(const std::string& name) const { return fs::path(local_) / name; }

private:
    scratch_dir site_;
    fs::path published_;
    scratch_dir local_dir_;
    std::string local_;
    std::unique_ptr<nginx_server> server_;
};

}  // namespace http_test
