/* x-grab-window WINDOW_ID FOLDER STOP_FILE: takes screenshots of an X window as fast as the
 * server gives them (a few milliseconds each) until STOP_FILE exists, and keeps each picture
 * that differs from the one before (at most 300) as FOLDER/NNNN.ppm, so a test can see what
 * was on screen during a short piece of work.
 * frame_browser.sh compiles it on the spot; ImageMagick's import is too slow for this. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

static int Save(XImage* image, const char* path) {
    FILE* file = fopen(path, "wb");
    if (file == NULL) return 0;
    fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, 3, file);
        }
    }
    return fclose(file) == 0;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: x-grab-window WINDOW_ID FOLDER STOP_FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x-grab-window: cannot open the display\n");
        return 1;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    /* Grab first, save afterwards: the saving must not slow the grabbing down. */
    enum { Most = 300 };
    static XImage* images[Most];
    int taken = 0;
    while (taken < Most && access(argv[3], F_OK) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                                  AllPlanes, ZPixmap);
        if (image == NULL) break;
        size_t bytes = (size_t)image->bytes_per_line * (size_t)image->height;
        if (taken > 0 && memcmp(images[taken - 1]->data, image->data, bytes) == 0) {
            XDestroyImage(image);
        } else {
            images[taken++] = image;
        }
        usleep(1000);
    }
    for (int i = 0; i < taken; ++i) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%04d.ppm", argv[2], i);
        if (!Save(images[i], path)) return 1;
        XDestroyImage(images[i]);
    }
    XCloseDisplay(display);
    return 0;
}
