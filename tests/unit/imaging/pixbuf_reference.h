// What gdk-pixbuf itself makes of an encoded picture, premultiplied with the rounding the
// imaging layer uses: the reference the PNG decoder's pixels are held to, by the unit tests
// and the PNG fuzz target alike (so no test framework here).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

namespace fixtures {

struct ReferencePicture {
    bool read = false;  // gdk-pixbuf read the bytes
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied native-endian ARGB32, row after row
};

inline ReferencePicture ReadWithGdkPixbuf(const std::vector<std::uint8_t>& bytes) {
    ReferencePicture picture;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) {
        picture.read = true;
        picture.width = gdk_pixbuf_get_width(pixbuf);
        picture.height = gdk_pixbuf_get_height(pixbuf);
        int channels = gdk_pixbuf_get_n_channels(pixbuf);
        int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guint8* in = gdk_pixbuf_read_pixels(pixbuf);
        picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const guint8* p = in + y * stride + x * channels;
                unsigned alpha = channels == 4 ? p[3] : 255;
                auto premultiplied = [alpha](unsigned value) {
                    unsigned t = value * alpha + 128;
                    return (t + (t >> 8)) >> 8;
                };
                picture.pixels.push_back((alpha << 24) | (premultiplied(p[0]) << 16) | (premultiplied(p[1]) << 8) |
                                         premultiplied(p[2]));
            }
        }
    }
    g_object_unref(loader);
    return picture;
}

}  // namespace fixtures
