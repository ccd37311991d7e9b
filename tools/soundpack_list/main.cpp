// ormhold-soundpack-list: writes the file list of a published soundpack.
//
//   ormhold-soundpack-list DIR [LIST]
//
// DIR is the tree served as the remote path (for the default settings,
// <web root>/soundpack); LIST defaults to DIR/file_manifest_audio.txt.gz.
#include <cstdio>
#include <string>

#include "updater/remote_list_writer.h"
#include "updater/updater_settings.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        fprintf(stderr, "usage: ormhold-soundpack-list DIR [LIST]   (LIST defaults to DIR/%s)\n", kest_soundpack_list_name);
        return 2;
    }
    std::string list = argc == 3 ? argv[2] : std::string(argv[1]) + "/" + kest_soundpack_list_name;
    std::string error;
    if (!kest_write_soundpack_file_list(argv[1], list.c_str(), &error)) {
        fprintf(stderr, "ormhold-soundpack-list: %s\n", error.c_str());
        return 1;
    }
    printf("%s\n", list.c_str());
    return 0;
}
