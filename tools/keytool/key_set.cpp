#include "key_set.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/files.h"
#include "core/string_buffer.h"
#include "rpc/krk.h"
#include "rpc/sealed_blob.h"

namespace {

const char* const set_files[] = {"root.pub", "root.key", "server.pub", "server.key", "client.pub", "client.key",
                                 "blob.password"};

int fail(const std::string& text) {
    fprintf(stderr, "ormhold-keytool: %s\n", text.c_str());
    return 1;
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Writes through a temporary file and a rename, so a set is never half written.
bool write_file(const std::string& path, const char* text, mode_t mode) {
    std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t length = strlen(text);
    bool ok = write(fd, text, length) == static_cast<ssize_t>(length);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool read_file(const std::string& path, kest_text_buffer& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out.append(text.c_str());
    OPENSSL_cleanse(text.data(), text.size());
    return !out.overflowed();
}

std::string make_blob_key() {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string key;
    while (key.size() < 8) {
        uint8_t r;
        if (RAND_bytes(&r, 1) != 1) return "";
        if (r < 248) key.push_back(alphabet[r % 62]);  // 248 = 4 x 62: no bias
    }
    return key;
}

bool save_pair(const std::string& dir, const char* stem, const krk_key& key) {
    kest_heap_string_buffer public_text(krk_key_text_capacity), private_text(krk_key_text_capacity);
    if (!krk::epkt(&key, public_text) || !krk::evkt(&key, private_text)) return false;
    public_text.append('\n');
    private_text.append('\n');
    return write_file(dir + "/" + stem + ".pub", public_text.text(), 0644) &&
           write_file(dir + "/" + stem + ".key", private_text.text(), 0600);
}

bool load_key(const std::string& dir, const char* file, bool private_part, krk_key* key) {
    kest_heap_string_buffer text(krk_key_text_capacity);
    if (!read_file(dir + "/" + file, text)) return false;
    return private_part ? krk::ivkt(key, text.text()) : krk::ipkt(key, text.text());
}

bool read_blob_keys(const std::string& dir, std::string* client, std::string* root) {
    std::ifstream in(dir + "/blob.password");
    if (!std::getline(in, *client) || !std::getline(in, *root)) return false;
    return !client->empty() && !root->empty();
}

void write_array(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "extern const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        char hex[8];
        snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
        out << hex;
    }
    out << "\n};\nextern const int32_t " << name << "_size = " << bytes.size() << ";\n";
}

// A C string literal for a name or blob key (printable ASCII without quotes or backslashes).
bool literal_safe(const std::string& text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    return true;
}

}  // namespace

int key_set_make(const std::string& dir, const key_set_names& names, bool if_missing) {
    int present = 0;
    for (const char* file : set_files) present += exists(dir + "/" + file);
    if (present == static_cast<int>(std::size(set_files)) && if_missing) return 0;
    if (present > 0) return fail("refusing to overwrite the key set files already in " + dir);
    std::string with_slash = dir + "/";
    if (!kest_recursive_mkdir(with_slash.c_str(), 0700, nullptr)) return fail("cannot create " + dir);

    krk_key root, server, client;
    if (!krk::generate(&root, names.root.c_str(), names.root.c_str(), names.bits) ||
        !krk::generate(&server, names.server.c_str(), names.server.c_str(), names.bits) ||
        !krk::generate(&client, names.client.c_str(), names.client.c_str(), names.bits))
        return fail("key generation failed (names must be non-empty, without ':' or blanks)");
    if (!krk::certify(&server, &root) || !krk::certify(&client, &root)) return fail("certification failed");

    std::string client_blob_key = make_blob_key(), root_blob_key = make_blob_key();
    if (client_blob_key.empty() || root_blob_key.empty()) return fail("no random bytes for the blob keys");
    std::string passwords = client_blob_key + "\n" + root_blob_key + "\n";
    bool saved = save_pair(dir, "root", root) && save_pair(dir, "server", server) && save_pair(dir, "client", client) &&
                 write_file(dir + "/blob.password", passwords.c_str(), 0600);
    OPENSSL_cleanse(passwords.data(), passwords.size());
    if (!saved) return fail("cannot write the key set into " + dir + ": " + strerror(errno));
    return 0;
}

int key_set_check(const std::string& dir) {
    krk_key root_public, root_private, server_public, server_private, client_public, client_private;
    struct entry {
        const char* file;
        bool private_part;
        krk_key* key;
    } entries[] = {{"root.pub", false, &root_public},     {"root.key", true, &root_private},
                   {"server.pub", false, &server_public}, {"server.key", true, &server_private},
                   {"client.pub", false, &client_public}, {"client.key", true, &client_private}};
    for (const entry& e : entries)
        if (!load_key(dir, e.file, e.private_part, e.key)) return fail(std::string("cannot read ") + dir + "/" + e.file);

    // A key pair matches when the private key's public text is the public file's.
    std::pair<krk_key*, krk_key*> pairs[] = {
        {&root_public, &root_private}, {&server_public, &server_private}, {&client_public, &client_private}};
    for (auto& [pub, priv] : pairs) {
        kest_heap_string_buffer a(krk_key_text_capacity), b(krk_key_text_capacity);
        if (!krk::epkt(pub, a) || !krk::epkt(priv, b) || strcmp(a.text(), b.text()) != 0)
            return fail("the public and private texts of " + pub->name + " do not match");
    }
    for (krk_key* key : {&server_public, &client_public})
        if (!krk::vpks(key, &root_public)) return fail(key->name + " is not certified by " + root_public.name);

    std::string client_blob_key, root_blob_key;
    if (!read_blob_keys(dir, &client_blob_key, &root_blob_key)) return fail("blob.password needs two lines");
    printf("key set %s: root '%s', server '%s', client '%s'; certifications valid\n", dir.c_str(),
           root_public.name.c_str(), server_public.name.c_str(), client_public.name.c_str());
    return 0;
}

int key_set_seal(const std::string& dir, const std::string& output) {
    kest_heap_string_buffer client_text(krk_key_text_capacity), root_text(krk_key_text_capacity);
    if (!read_file(dir + "/client.key", client_text) || !read_file(dir + "/root.pub", root_text))
        return fail("cannot read client.key and root.pub in " + dir);
    krk_key client, root, server;
    if (!krk::ivkt(&client, client_text.text()) || !krk::ipkt(&root, root_text.text()))
        return fail("client.key or root.pub is not a valid key text");
    if (!load_key(dir, "server.pub", false, &server)) return fail("cannot read server.pub in " + dir);
    if (!krk::vpks(&client, &root)) return fail("client.key is not certified by root.pub");
    if (!krk::vpks(&server, &root)) return fail("server.pub is not certified by root.pub");

    std::string client_blob_key, root_blob_key;
    if (!read_blob_keys(dir, &client_blob_key, &root_blob_key)) return fail("blob.password needs two lines");
    if (!literal_safe(client_blob_key) || !literal_safe(root_blob_key) || !literal_safe(server.name))
        return fail("blob keys and the server name must be printable ASCII without quotes or backslashes");

    std::vector<uint8_t> client_blob, root_blob;
    if (!kest_seal_blob(client_blob, client_text.text(), client_blob_key.c_str()) ||
        !kest_seal_blob(root_blob, root_text.text(), root_blob_key.c_str()))
        return fail("sealing failed");

    std::ostringstream out;
    out << "// Generated by ormhold-keytool seal from the key set " << dir << ". Do not edit.\n"
        << "#include \"rpc/builtin_key_blobs.h\"\n\n";
    write_array(out, "kest_client_key_blob", client_blob);
    out << "extern const char kest_client_key_blob_key[] = \"" << client_blob_key << "\";\n\n";
    write_array(out, "kest_root_key_blob", root_blob);
    out << "extern const char kest_root_key_blob_key[] = \"" << root_blob_key << "\";\n\n";
    out << "extern const char kest_key_set_server_key_name[] = \"" << server.name << "\";\n";
    std::string source = out.str();
    bool written = write_file(output, source.c_str(), 0600);
    OPENSSL_cleanse(source.data(), source.size());
    OPENSSL_cleanse(client_blob_key.data(), client_blob_key.size());
    OPENSSL_cleanse(root_blob_key.data(), root_blob_key.size());
    if (!written) return fail("cannot write " + output);
    return 0;
}
