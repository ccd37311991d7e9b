// ormhold-keytool: makes, checks and seals the key set a client and its server are built from.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "key_set.h"

namespace {

// Returns 2 so that a script can tell a wrong command line from a failed key set operation, which
// returns 1.
int usage() {
    fprintf(stderr,
            "usage:\n"
            "  ormhold-keytool make [--if-missing] [--bits N] [--root-name NAME] [--server-name NAME]\n"
            "                       [--client-name NAME] DIR\n"
            "      makes root, server and client key pairs (server and client certified by the\n"
            "      root) and the blob keys in DIR; never overwrites an existing file\n"
            "  ormhold-keytool check DIR\n"
            "      checks that the set in DIR is complete, matching and certified\n"
            "  ormhold-keytool seal DIR OUTPUT.cpp\n"
            "      writes the client's sealed key blobs and the server key name as C++\n");
    return 2;
}

}  // namespace

// Picks the command from the first argument and returns the key set function's result as the exit
// status.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "make") {
        key_set_names names;
        bool if_missing = false;
        std::string dir;
        for (int i = 2; i < argc; ++i) {
            std::string arg = argv[i];
            // An option that needs a value but comes last matches no branch, is refused as a
            // directory because of its '-', and ends in usage.
            bool has_value = i + 1 < argc;
            if (arg == "--if-missing")
                if_missing = true;
            else if (arg == "--bits" && has_value)
                names.bits = atoi(argv[++i]);
            else if (arg == "--root-name" && has_value)
                names.root = argv[++i];
            else if (arg == "--server-name" && has_value)
                names.server = argv[++i];
            else if (arg == "--client-name" && has_value)
                names.client = argv[++i];
            else if (dir.empty() && arg[0] != '-')
                dir = arg;
            else
                return usage();
        }
        // atoi gives 0 for text that is not a number, so "--bits abc" is caught by the lower
        // limit; without --bits the default of 4096 passes.
        if (dir.empty() || names.bits < 1024 || names.bits > 16384) return usage();
        return key_set_make(dir, names, if_missing);
    }
    // argc counts the program name and the command, so exactly one argument may follow check and
    // two may follow seal; other counts fall through to usage.
    if (command == "check" && argc == 3) return key_set_check(argv[2]);
    if (command == "seal" && argc == 4) return key_set_seal(argv[2], argv[3]);
    return usage();
}
