/*
 * Turns a certificate into a hex fingerprint and remembers it per server in a text file. check()
 * looks the server up through stored(), compares when a line is found, and otherwise rewrites the
 * file as its old text plus one new line. No pin is kept in memory, so each check reads the file
 * again and sees lines edited in between.
 */
#include "session/server_certificate_pin.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "config/config_directory.h"
#include "config/replacement_file.h"
#include "core/debug_log.h"

std::string kest_certificate_fingerprint(X509* certificate) {
    if (!certificate) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7".
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string kest_server_pin_path() {
    const char* directory = kest_client_config_directory();
    if (!directory) return kest_server_pin_file_name;
    return std::string(directory) + "/" + kest_server_pin_file_name;
}

std::string kest_server_pin_key(const char* host, int32_t port) {
    return std::string(host ? host : "") + ":" + std::to_string(port);
}

std::string kest_server_certificate_pins::stored(const std::string& server) const {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        size_t blank = line.find(' ');
        // The whole key must match: for "localhost:3103 ab12" the blank is at 14, so
        // "localhost:310" finds nothing. The first matching line wins.
        if (blank != std::string::npos && line.compare(0, blank, server) == 0 && blank == server.size())
            return line.substr(blank + 1);
    }
    return {};
}

kest_server_certificate_pins::verdict kest_server_certificate_pins::check(const std::string& server,
                                                                          const std::string& fingerprint,
                                                                          std::string* stored_out) {
    std::string known = stored(server);
    if (stored_out) *stored_out = known;
    if (!known.empty()) return known == fingerprint ? verdict::matches : verdict::differs;

    // The scope closes the reading stream before the replacement for the same path is opened.
    std::stringstream old;
    {
        std::ifstream in(path_);
        old << in.rdbuf();
    }
    kest_replacement_file out(path_.c_str());
    bool ok = out.file() != nullptr;
    if (ok) {
        std::string text = old.str();
        // Without this line end, the new server's key would be joined to the last stored
        // fingerprint.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += server + " " + fingerprint + "\n";
        ok = fwrite(text.data(), 1, text.size(), out.file()) == text.size();
        ok = out.commit(ok);
    }
    if (!ok && debug_level >= 1)
        debug_printf("Error in kest_server_certificate_pins::check(), unable to save the certificate of '%s' in '%s'.\n",
                     server.c_str(), path_.c_str());
    return verdict::pinned_now;
}
