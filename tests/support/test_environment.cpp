// Linked into every test program: a client or updater started by a test
// fetches its soundpack from a loopback port where nothing listens, unless
// the test names its own server. (ctest's discovery keeps only one variable
// per property, so this is set here rather than in the test properties.)
#include <cstdlib>

namespace {

const bool soundpack_on_loopback = [] {
    setenv("ORMHOLD_SOUNDPACK_HOST", "127.0.0.1", 1);
    setenv("ORMHOLD_SOUNDPACK_PORT", "9", 1);
    return true;
}();

}  // namespace
