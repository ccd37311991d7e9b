// The web host's side of the soundpack: writes the compressed file list the
// updater fetches, for a directory tree of sound files.
#pragma once

#include <string>

// Writes list_path as gzip text with one line "<hash> <size> <name>" per
// regular file under root, sorted by name: the hash is the file's SHA-256 in
// lower-case hexadecimal, the size its byte count, the name its path relative
// to root with "/" separators. Files the updater would refuse (its own files,
// names with control bytes or backslashes, files of 2 GB or more) and the
// list itself are left out. The list is written to a temporary file and
// renamed into place. False with a reason in error when it could not be written.
bool kest_write_soundpack_file_list(const char* root, const char* list_path, std::string* error);
