// Times a program's start-up from outside, as a person sees it: from just before the command
// is started to the moment its picture is on the X screen. The screen is read over and over
// (about every half millisecond): once a mapped top-level window at least 800 x 600 exists,
// the pixels at the given points of it are compared with the colours the picture has there,
// and when all of them match (each channel within 8) the time is printed in milliseconds and
// the command is ended. Exit 1 when the picture is not seen within 30 seconds.
//   quillory-startup-watch X,Y,RRGGBB [X,Y,RRGGBB ...] -- COMMAND [ARGUMENT ...]
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Sample {
    int x = 0;
    int y = 0;
    unsigned long rgb = 0;
};

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool Close(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16}) {
        const long difference = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        if (difference > 8 || difference < -8) return false;
    }
    return true;
}

// The root position of the first mapped top-level window of at least 800 x 600, if any.
bool FindWindow(Display* display, int& left, int& top) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.width < 800 || attributes.height < 600) continue;
        left = attributes.x + attributes.border_width;
        top = attributes.y + attributes.border_width;
        found = true;
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool PictureShown(Display* display, const std::vector<Sample>& samples) {
    int left = 0, top = 0;
    if (!FindWindow(display, left, top)) return false;
    for (const Sample& sample : samples) {
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), left + sample.x, top + sample.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        if (!Close(pixel, sample.rgb)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Sample> samples;
    int command = 1;
    for (; command < argc && std::string(argv[command]) != "--"; ++command) {
        Sample sample;
        if (std::sscanf(argv[command], "%d,%d,%lx", &sample.x, &sample.y, &sample.rgb) != 3) return 2;
        samples.push_back(sample);
    }
    if (samples.empty() || command + 1 >= argc) {
        std::fprintf(stderr, "usage: quillory-startup-watch X,Y,RRGGBB ... -- COMMAND [ARGUMENT ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "quillory-startup-watch: no X display\n");
        return 1;
    }
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[command + 1], argv + command + 1);
        _exit(127);
    }
    int status = 1;
    while (Now() - start < 30000) {
        if (PictureShown(display, samples)) {
            std::printf("%.1f\n", Now() - start);
            status = 0;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "quillory-startup-watch: the command ended before its picture showed\n");
            XCloseDisplay(display);
            return 1;
        }
        usleep(500);
    }
    kill(child, SIGTERM);
    usleep(50000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (status != 0) std::fprintf(stderr, "quillory-startup-watch: the picture did not show\n");
    return status;
}
