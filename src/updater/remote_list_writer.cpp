/*
 * Collects the permitted file names under a root, sorts them, then hashes each file and writes its
 * line through zlib. All output goes to a temporary file next to the list, and it is renamed only
 * after each write and the close have worked, so a failure leaves the previous list in place.
 */
#include "updater/remote_list_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <openssl/evp.h>
#include <system_error>
#include <vector>
#include <zlib.h>

#include "updater/file_manifest.h"

namespace fs = std::filesystem;

namespace {

// Reads in 64 KB blocks, so memory use does not grow with the file. hex is filled even after a
// read error, so the result must be checked first.
bool sha256_hex(const fs::path& file, std::string* hex) {
    FILE* in = fopen(file.c_str(), "rb");
    if (!in) return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, in)) > 0) EVP_DigestUpdate(context, block, n);
    bool ok = !ferror(in);
    fclose(in);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    static const char digits[] = "0123456789abcdef";
    hex->clear();
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: byte 0x2f becomes "2f".
        hex->push_back(digits[digest[i] >> 4]);
        hex->push_back(digits[digest[i] & 15]);
    }
    return ok;
}

}  // namespace

bool kest_write_soundpack_file_list(const char* root, const char* list_path, std::string* error) {
    std::error_code code;
    fs::path base(root);
    fs::path list = fs::absolute(list_path, code);
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(base, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        if (!it->is_regular_file() || fs::equivalent(it->path(), list, code)) continue;
        std::string name = it->path().lexically_relative(base).generic_string();
        // A file of 2147483647 bytes is still listed, one byte more is not.
        if (mzu_managed_name_allowed(name.c_str()) && it->file_size() <= INT32_MAX) names.push_back(name);
    }
    if (code) {
        if (error) *error = "cannot read " + base.string() + ": " + code.message();
        return false;
    }
    // The directory walk has no fixed order; sorting gives the same text for the same tree.
    std::sort(names.begin(), names.end());

    std::string temporary = std::string(list_path) + ".tmp";
    gzFile out = gzopen(temporary.c_str(), "wb9");
    bool ok = out != nullptr;
    for (const std::string& name : names) {
        std::string hash;
        if (!ok) break;
        if (!sha256_hex(base / name, &hash)) {
            if (error) *error = "cannot read " + (base / name).string();
            ok = false;
            break;
        }
        std::string line = hash + " " + std::to_string(fs::file_size(base / name)) + " " + name + "\n";
        ok = gzwrite(out, line.data(), static_cast<unsigned>(line.size())) == static_cast<int>(line.size());
    }
    // gzclose() writes out what zlib still buffers, so a full disk may show only here; hence it
    // precedes the rename.
    if (out && gzclose(out) != Z_OK) ok = false;
    if (ok && rename(temporary.c_str(), list_path) != 0) ok = false;
    if (!ok) {
        remove(temporary.c_str());
        // Keeps the more exact reason when a file could not be read.
        if (error && error->empty()) *error = std::string("cannot write ") + list_path;
    }
    return ok;
}
