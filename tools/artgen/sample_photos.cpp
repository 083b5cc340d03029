// The sample photos a new user can frame at once: three painted scenes of our own, two wide and
// one tall (so that both kinds of format have one that fills them), written as camera JPEGs
// into Samples/ at a size that prints sharp at 8 x 10.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "art_files.h"
#include "artgen.h"
#include "frame_photo.h"

namespace artgen {

namespace {

struct SamplePhoto {
    const char* fileName;
    int width;
    int height;
    int variant;
};

constexpr SamplePhoto Samples[] = {
    {"Mountain lake.jpg", 2400, 1600, 0},
    {"Coast at sunset.jpg", 2400, 1600, 1},
    {"Autumn evening.jpg", 1600, 2400, 3},
};

// A JPEG of an RGB24 surface, as a camera would store it.
std::vector<std::uint8_t> EncodeJpeg(cairo_surface_t* surface, int quality) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* in = cairo_image_surface_get_data(surface);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    const int outStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(in + static_cast<std::ptrdiff_t>(y) * stride);
        guchar* target = out + static_cast<std::ptrdiff_t>(y) * outStride;
        for (int x = 0; x < width; ++x) {
            target[3 * x] = static_cast<guchar>(row[x] >> 16);
            target[3 * x + 1] = static_cast<guchar>(row[x] >> 8);
            target[3 * x + 2] = static_cast<guchar>(row[x]);
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    const std::string qualityText = std::to_string(quality);
    std::vector<std::uint8_t> bytes;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", qualityText.c_str(), nullptr)) {
        bytes.assign(buffer, buffer + size);
    }
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

}  // namespace

bool GenerateSamplePhotos(const std::string& outputFolder) {
    for (const SamplePhoto& sample : Samples) {
        cairo_surface_t* photo = PaintSamplePhoto(sample.width, sample.height, sample.variant);
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(photo, 92);
        cairo_surface_destroy(photo);
        const std::string path = outputFolder + "/Samples/" + sample.fileName;
        if (jpeg.empty()) {
            std::fprintf(stderr, "quillory-artgen: cannot encode %s\n", path.c_str());
            return false;
        }
        if (!WriteLooseFile(path, jpeg)) return false;
    }
    return true;
}

}  // namespace artgen
