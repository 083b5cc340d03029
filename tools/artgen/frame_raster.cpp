#include "frame_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace artgen {

namespace {

// The light comes from the top left, a little more from the top than from the left so that
// all four mitres of a frame read, at about 37 degrees above the picture plane.
constexpr double kLightX = -0.50, kLightY = -0.64, kLightZ = 0.58;

struct LightVector {
    double x, y, z;
};

LightVector Normalised(double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

// A box blur of `radius` pixels in both directions, done twice (close to a Gaussian).
void BlurInPlace(std::vector<float>& values, int width, int height, int radius) {
    if (radius < 1) return;
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < height; ++y) {
            float* row = &values[static_cast<std::size_t>(y) * width];
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i) sum += row[std::clamp(i, 0, width - 1)];
            for (int x = 0; x < width; ++x) {
                line[x] = static_cast<float>(sum / (2 * radius + 1));
                sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
            }
            std::copy(line.begin(), line.begin() + width, row);
        }
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            auto at = [&](int y) { return values[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + x]; };
            for (int i = -radius; i <= radius; ++i) sum += at(i);
            for (int y = 0; y < height; ++y) {
                line[y] = static_cast<float>(sum / (2 * radius + 1));
                sum += at(y + radius + 1) - at(y - radius);
            }
            for (int y = 0; y < height; ++y) values[static_cast<std::size_t>(y) * width + x] = line[y];
        }
    }
}

cairo_t* DesignUnitContext(cairo_surface_t* surface, double unit) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, unit, unit);
    return cr;
}

}  // namespace

Rgb Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& a, double k) { return {a.r * k, a.g * k, a.b * k}; }

Finish MatteFinish() { return Finish{0.40, 0.60, 0.0, 1.0, false}; }
Finish PaperFinish() { return Finish{0.62, 0.38, 0.0, 1.0, false}; }
Finish SatinFinish() { return Finish{0.32, 0.68, 0.10, 24.0, false}; }
Finish GlossFinish() { return Finish{0.30, 0.70, 0.45, 70.0, false}; }
Finish GoldFinish() { return Finish{0.20, 0.55, 1.1, 36.0, true}; }
Finish SilverFinish() { return Finish{0.20, 0.55, 1.0, 40.0, true}; }
Finish BrushedFinish() { return Finish{0.30, 0.60, 0.40, 9.0, true}; }

FrameRaster::FrameRaster(int pixelWidth, int pixelHeight)
    : pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      unit_(std::min(pixelWidth, pixelHeight) / 600.0),
      height_(static_cast<std::size_t>(pixelWidth) * pixelHeight, 0.0f),
      finishIndex_(static_cast<std::size_t>(pixelWidth) * pixelHeight, 0),
      finishes_{MatteFinish()},
      colour_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight)),
      opening_(MakeWindow(WindowKind::Rectangle, W() / 2, H() / 2, W() / 4, H() / 4)) {}

FrameRaster::~FrameRaster() { cairo_surface_destroy(colour_); }

std::uint8_t FrameRaster::AddFinish(const Finish& finish) {
    finishes_.push_back(finish);
    return static_cast<std::uint8_t>(finishes_.size() - 1);
}

void FrameRaster::Paint(const std::function<bool(double, double, Cell&)>& paint) {
    PaintBox(0.0, 0.0, W(), H(), paint);
}

void FrameRaster::PaintBox(double x0, double y0, double x1, double y1,
                           const std::function<bool(double, double, Cell&)>& paint) {
    cairo_surface_flush(colour_);
    unsigned char* data = cairo_image_surface_get_data(colour_);
    const int stride = cairo_image_surface_get_stride(colour_);
    const int px0 = std::clamp(static_cast<int>(std::floor(x0 * unit_)), 0, pixelWidth_);
    const int px1 = std::clamp(static_cast<int>(std::ceil(x1 * unit_)), 0, pixelWidth_);
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 * unit_)), 0, pixelHeight_);
    const int py1 = std::clamp(static_cast<int>(std::ceil(y1 * unit_)), 0, pixelHeight_);
    for (int py = py0; py < py1; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(py) * stride);
        for (int px = px0; px < px1; ++px) {
            const std::size_t i = static_cast<std::size_t>(py) * pixelWidth_ + px;
            Cell cell;
            cell.height = height_[i];
            const std::uint32_t c = row[px];
            cell.albedo = {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
            cell.finish = finishIndex_[i];
            if (!paint((px + 0.5) / unit_, (py + 0.5) / unit_, cell)) continue;
            height_[i] = static_cast<float>(cell.height);
            finishIndex_[i] = cell.finish;
            row[px] = 0xff000000u | (std::uint32_t{ToByte(cell.albedo.r)} << 16) |
                      (std::uint32_t{ToByte(cell.albedo.g)} << 8) | ToByte(cell.albedo.b);
        }
    }
    cairo_surface_mark_dirty(colour_);
}

cairo_t* FrameRaster::ColourContext() { return DesignUnitContext(colour_, unit_); }

cairo_t* FrameRaster::ReliefContext() {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelWidth_, pixelHeight_);
    cairo_t* cr = DesignUnitContext(mask, unit_);
    cairo_surface_destroy(mask);  // the context keeps it alive
    return cr;
}

namespace {

std::vector<float> MaskValues(cairo_t* cr, int width, int height) {
    cairo_surface_t* mask = cairo_get_target(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    std::vector<float> values(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values[static_cast<std::size_t>(y) * width + x] = data[static_cast<std::size_t>(y) * stride + x] / 255.0f;
    return values;
}

}  // namespace

void FrameRaster::AddRelief(cairo_t* relief, double height, double softness, int finish) {
    std::vector<float> values = MaskValues(relief, pixelWidth_, pixelHeight_);
    if (finish >= 0) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] > 0.5f) finishIndex_[i] = static_cast<std::uint8_t>(finish);
    }
    BlurInPlace(values, pixelWidth_, pixelHeight_, static_cast<int>(std::lround(softness * unit_ * 0.5)));
    for (std::size_t i = 0; i < values.size(); ++i) height_[i] += static_cast<float>(values[i] * height);
    cairo_destroy(relief);
}

void FrameRaster::SetFinishWhere(cairo_t* mask, std::uint8_t finish) {
    std::vector<float> values = MaskValues(mask, pixelWidth_, pixelHeight_);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] > 0.5f) finishIndex_[i] = finish;
    cairo_destroy(mask);
}

cairo_surface_t* FrameRaster::Render() const {
    const int w = pixelWidth_, h = pixelHeight_;
    const LightVector light = Normalised(kLightX, kLightY, kLightZ);
    const LightVector halfway = Normalised(light.x, light.y, light.z + 1.0);
    const double horizontal = std::hypot(light.x, light.y);
    const double stepX = light.x / horizontal, stepY = light.y / horizontal;
    const double rise = light.z / horizontal;  // ray rise in pixels per pixel travelled

    // Occlusion: how far each point lies below the average of its surroundings.
    std::vector<float> blurred = height_;
    BlurInPlace(blurred, w, h, std::max(1, static_cast<int>(std::lround(7.0 * unit_))));
    const float highest = *std::max_element(height_.begin(), height_.end());

    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* outData = cairo_image_surface_get_data(out);
    const int outStride = cairo_image_surface_get_stride(out);
    cairo_surface_flush(colour_);
    const unsigned char* colourData = cairo_image_surface_get_data(colour_);
    const int colourStride = cairo_image_surface_get_stride(colour_);

    // The march towards the light visits the same pixel offsets from every point.
    const int longest = static_cast<int>(highest * unit_ / rise) + 2;
    std::vector<int> marchX, marchY, marchStep;
    for (int k = 2; k < longest; k += (k < 24 ? 1 : 2)) {
        marchX.push_back(static_cast<int>(std::floor(stepX * k + 0.5)));
        marchY.push_back(static_cast<int>(std::floor(stepY * k + 0.5)));
        marchStep.push_back(k);
    }

    for (int y = 0; y < h; ++y) {
        auto* outRow = reinterpret_cast<std::uint32_t*>(outData + static_cast<std::size_t>(y) * outStride);
        const auto* colourRow = reinterpret_cast<const std::uint32_t*>(colourData + static_cast<std::size_t>(y) * colourStride);
        const float* above = &height_[static_cast<std::size_t>(std::max(y - 1, 0)) * w];
        const float* here = &height_[static_cast<std::size_t>(y) * w];
        const float* below = &height_[static_cast<std::size_t>(std::min(y + 1, h - 1)) * w];
        for (int x = 0; x < w; ++x) {
            const double d = opening_.Distance((x + 0.5) / unit_, (y + 0.5) / unit_) * unit_;
            const double alpha = std::clamp(d + 0.5, 0.0, 1.0);
            if (alpha <= 0.0) {
                outRow[x] = 0;
                continue;
            }
            // Sobel gradient of the height field, in pixels per pixel.
            const int l = std::max(x - 1, 0), r = std::min(x + 1, w - 1);
            const double gx = ((above[r] + 2.0 * here[r] + below[r]) - (above[l] + 2.0 * here[l] + below[l])) * unit_ / 8.0;
            const double gy = ((below[l] + 2.0 * below[x] + below[r]) - (above[l] + 2.0 * above[x] + above[r])) * unit_ / 8.0;
            const double inv = 1.0 / std::sqrt(gx * gx + gy * gy + 1.0);
            const double nx = -gx * inv, ny = -gy * inv, nz = inv;

            // Cast shadow: march towards the light until the ray clears everything.
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const double start = height_[i] * unit_;
            double occlusion = 0.0;
            const double clear = highest * unit_ - start;
            for (std::size_t m = 0; m < marchStep.size(); ++m) {
                const int k = marchStep[m];
                if (rise * k > clear) break;
                const int sx = x + marchX[m], sy = y + marchY[m];
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) break;
                const double over = (height_[static_cast<std::size_t>(sy) * w + sx] * unit_ - start - rise * k) /
                                    (1.0 + 0.10 * k);
                occlusion = std::max(occlusion, over);
            }
            const double shadow = 1.0 - 0.78 * std::clamp(occlusion / 2.5, 0.0, 1.0);
            const double ambientOcclusion = std::clamp(1.0 - std::max(0.0, double{blurred[i]} - height_[i]) * 0.045, 0.5, 1.0);

            const Finish& f = finishes_[finishIndex_[i]];
            const std::uint32_t c = colourRow[x];
            const Rgb albedo{((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
            const double lambert = std::max(0.0, nx * light.x + ny * light.y + nz * light.z) / light.z;
            const double direct = f.diffuse * lambert * shadow;
            const double ambient = f.ambient * ambientOcclusion;
            const double nh = std::max(0.0, nx * halfway.x + ny * halfway.y + nz * halfway.z);
            const double highlight = f.specular * std::pow(nh, f.shininess) * shadow;
            Rgb lit;
            if (f.metal) {
                // A metal mirrors its surroundings: bright towards the light, dark away from
                // it, so relief reads much more strongly than on paint.
                const double rx = 2.0 * nz * nx, ry = 2.0 * nz * ny;
                const double towards = (rx * stepX + ry * stepY);
                const double environment = std::clamp(0.48 + 1.6 * towards, 0.05, 1.9) * (0.5 + 0.5 * shadow);
                const double k = ambient * 0.7 + direct * 0.4 + environment * 0.55;
                const Rgb sheen = Mix(albedo, Rgb{1.0, 0.98, 0.92}, 0.35);
                lit = {albedo.r * k + sheen.r * highlight, albedo.g * k + sheen.g * highlight,
                       albedo.b * k + sheen.b * highlight};
            } else {
                const double k = ambient + direct;
                lit = {albedo.r * k + highlight, albedo.g * k + highlight, albedo.b * k + highlight};
            }
            const std::uint32_t a = ToByte(alpha);
            auto channel = [&](double v) {
                return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * a + 0.5);
            };
            outRow[x] = (a << 24) | (channel(lit.r) << 16) | (channel(lit.g) << 8) | channel(lit.b);
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

std::string CheckFrameAlpha(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto alpha = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride)[x] >> 24;
    };
    char message[160];
    if (alpha(w / 2, h / 2) != 0) {
        std::snprintf(message, sizeof message, "the centre (%d, %d) is not transparent (alpha %u)", w / 2, h / 2,
                      alpha(w / 2, h / 2));
        return message;
    }
    for (int x = 0; x < w; ++x) {
        for (int y : {0, h - 1}) {
            if (alpha(x, y) != 255) {
                std::snprintf(message, sizeof message, "edge pixel (%d, %d) has alpha %u", x, y, alpha(x, y));
                return message;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x : {0, w - 1}) {
            if (alpha(x, y) != 255) {
                std::snprintf(message, sizeof message, "edge pixel (%d, %d) has alpha %u", x, y, alpha(x, y));
                return message;
            }
        }
    }
    // Partial alpha belongs only to the opening's anti-aliased outline: each such pixel
    // lies within two pixels of both a transparent and an opaque one.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const unsigned a = alpha(x, y);
            if (a == 0 || a == 255) continue;
            bool clear = false, solid = false;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                    const unsigned b = alpha(sx, sy);
                    clear = clear || b == 0;
                    solid = solid || b == 255;
                }
            }
            if (!clear || !solid) {
                std::snprintf(message, sizeof message, "pixel (%d, %d) has alpha %u away from the opening's edge", x, y, a);
                return message;
            }
        }
    }
    return {};
}

std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface) {
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

}  // namespace artgen
