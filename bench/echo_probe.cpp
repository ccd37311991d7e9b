// Measures how soon a typed key shows on the screen: types one character
// with xdotool, then reads a strip of a window from the X server every
// millisecond or two until the strip changes, COUNT times, INTERVAL
// milliseconds apart. Prints one line per key with the time in ms from
// starting xdotool to the changed strip (so xdotool's own start-up is
// included), or "none" when nothing changed within two seconds.
//
//   echo_probe WINDOW_ID TOP_FRACTION BOTTOM_FRACTION COUNT INTERVAL_MS
//
// The strip spans the window's width between the two fractions of its height
// and should hold only the input line: text scrolling elsewhere in the window
// must not count as the echo.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

struct strip {
    int x, y, width, height;
};

std::vector<unsigned long> capture(Display* display, Window window, const strip& s) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, s.x, s.y, s.width, s.height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// Starts "xdotool type CHARACTER" without waiting for it.
pid_t type_character(const char* character) {
    const char* argv[] = {"xdotool", "type", character, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: echo_probe WINDOW_ID TOP_FRACTION BOTTOM_FRACTION COUNT INTERVAL_MS\n");
        return 2;
    }
    Window window = strtoul(argv[1], nullptr, 0);
    double top = atof(argv[2]);
    double bottom = atof(argv[3]);
    int count = atoi(argv[4]);
    int interval_ms = atoi(argv[5]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "echo_probe: no X display\n");
        return 1;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        fprintf(stderr, "echo_probe: no window %s\n", argv[1]);
        return 1;
    }
    strip s{0, static_cast<int>(attributes.height * top), attributes.width,
            static_cast<int>(attributes.height * (bottom - top))};
    if (s.height < 1) s.height = 1;

    for (int i = 0; i < count; ++i) {
        std::vector<unsigned long> before = capture(display, window, s);
        auto started = clock_type::now();
        pid_t typing = type_character(i % 2 ? "y" : "x");
        double shown_ms = -1;
        while (clock_type::now() - started < std::chrono::seconds(2)) {
            if (capture(display, window, s) != before) {
                shown_ms = std::chrono::duration<double, std::milli>(clock_type::now() - started).count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (typing > 0) waitpid(typing, nullptr, 0);
        if (shown_ms < 0) printf("key %d: none\n", i + 1);
        else printf("key %d: %.1f ms\n", i + 1, shown_ms);
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    }
    XCloseDisplay(display);
    return 0;
}
