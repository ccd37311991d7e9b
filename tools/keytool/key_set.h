// A key set: a directory of key texts from which the client and a server are built.
//
//   root.pub   root public key text
//   root.key   root private key text (only the key tool uses it)
//   server.pub server public key text, certified by the root
//   server.key server private key text with the same certification
//   client.pub client public key text, certified by the root
//   client.key client private key text with the same certification
//   blob.password  two lines: the blob key of the client key blob, then that
//                  of the root key blob (8 characters each)
#pragma once

#include <string>

struct key_set_names {
    std::string root = "ormhold-root";
    std::string server = "ormhold-server";
    std::string client = "ormhold-client";
    int bits = 4096;
};

// Makes a new key set in dir (created if needed). Refuses to overwrite any
// existing file; with if_missing, a complete existing set is kept as it is.
// Returns 0 on success, else prints the reason to standard error.
int key_set_make(const std::string& dir, const key_set_names& names, bool if_missing);

// Checks that every file reads, the private and public texts match and the
// server and client keys carry a valid root certification.
int key_set_check(const std::string& dir);

// Writes a C++ source defining the sealed blobs of the client key and the
// root public key, their blob keys and the server key name (builtin_key_blobs.h).
int key_set_seal(const std::string& dir, const std::string& output);
