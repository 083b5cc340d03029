// Small pictures built in code for the imaging tests: a pattern whose every pixel differs
// from its neighbours, encoded files made with gdk-pixbuf, and a temporary folder.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "platform/geometry.h"

namespace fixtures {

// Opaque 0xAARRGGBB of the pattern at (x, y).
inline std::uint32_t PatternColour(int x, int y) {
    std::uint32_t r = (x * 37 + y * 11) & 0xFF;
    std::uint32_t g = (x * 5 + y * 29 + 60) & 0xFF;
    std::uint32_t b = (x * y * 3 + 7) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

using ColourAt = std::function<std::uint32_t(int x, int y)>;  // straight 0xAARRGGBB

// An image whose pixels are `colour` (straight colours, premultiplied here).
inline imaging::Image MakeImage(int width, int height, const ColourAt& colour = PatternColour) {
    imaging::Image image = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + y * pixels.stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);
            std::uint32_t a = c >> 24;
            auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (mul((c >> 16) & 0xFF) << 16) | (mul((c >> 8) & 0xFF) << 8) | mul(c & 0xFF);
        }
    }
    return image;
}

inline imaging::Image SolidImage(int width, int height, std::uint32_t argb) {
    return MakeImage(width, height, [argb](int, int) { return argb; });
}

// The picture encoded by gdk-pixbuf itself ("png", "jpeg", "bmp", "tiff").
inline std::vector<std::uint8_t> EncodeWithPixbuf(int width, int height, const char* type, bool alpha,
                                                  const ColourAt& colour = PatternColour) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);
            guint8* p = pixels + y * stride + x * channels;
            p[0] = (c >> 16) & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = c & 0xFF;
            if (alpha) p[3] = c >> 24;
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    bool ok = std::strcmp(type, "jpeg") == 0
                  ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "quality", "95", nullptr)
                  : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    g_object_unref(pixbuf);
    EXPECT_TRUE(ok) << (error ? error->message : "");
    g_clear_error(&error);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-imaging-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        FILE* file = fopen(File(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string path_;
};

// 0xRRGGBB as the program's 0x00BBGGRR colour.
inline platform::Colour ProgramColour(std::uint32_t rgb) {
    return platform::MakeColour(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                static_cast<int>(rgb & 0xFF));
}

// Writes the bytes as the whole file, making its folders first.
inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Largest difference of any channel, alpha included.
inline int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

// True when both images have the same size and the very same premultiplied bytes (stricter
// than SamePixels, which compares the straight colours).
inline bool SameBytes(const imaging::Image& a, const imaging::Image& b) {
    const imaging::Image::PixelView left = a.ReadPixels();
    const imaging::Image::PixelView right = b.ReadPixels();
    if (left.width != right.width || left.height != right.height) return false;
    for (int y = 0; y < left.height; ++y) {
        if (std::memcmp(left.data + static_cast<std::ptrdiff_t>(y) * left.stride,
                        right.data + static_cast<std::ptrdiff_t>(y) * right.stride,
                        static_cast<std::size_t>(left.width) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// True when both images have the same size and the same pixels.
inline bool SamePixels(const imaging::Image& a, const imaging::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
        }
    }
    return true;
}

}  // namespace fixtures
