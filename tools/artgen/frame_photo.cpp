/*
 * Paints a landscape pixel by pixel from a small table of palettes and seeded noise.
 * PaintSamplePhoto first works out the skylines and the shore for each column, then goes down the
 * picture choosing sky, mountains, hills, lake or meadow by comparing the pixel's height with
 * those lines. Positions are fractions of the picture with v growing downwards, and each noise
 * layer takes its own offset from the scenery's seed so that the layers don't echo one another.
 */
#include "frame_photo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame_noise.h"
#include "frame_raster.h"

namespace artgen {

namespace {

// The table below fills this by position, so a field added or moved here must be added or moved in
// every row there. The sun's position is a fraction of the width and of the height.
struct Scenery {
    Rgb skyTop, skyHorizon, sun, cloud;
    Rgb farHills, nearHills, water, meadow, meadowDark;
    double sunX, sunY;
    std::uint32_t seed;
};

const Scenery& SceneryFor(int variant) {
    static const Scenery kScenery[kSamplePhotoVariants] = {
        // A clear summer day over a mountain lake.
        {Hex(0x3f7fc4), Hex(0xbfdcf0), Hex(0xfffbe8), Hex(0xffffff), Hex(0x7d97b4), Hex(0x4f6b5a), Hex(0x4f86b0),
         Hex(0x6f9a3c), Hex(0x3d6425), 0.78, 0.16, 11},
        // Sunset over the coast.
        {Hex(0x3c3f7a), Hex(0xf6a25e), Hex(0xfff0c0), Hex(0xf7b9a0), Hex(0x7a5a86), Hex(0x4a3658), Hex(0xc7836a),
         Hex(0x5a5030), Hex(0x2e2818), 0.32, 0.50, 23},
        // A bright spring morning in the hills.
        {Hex(0x6fa6dc), Hex(0xe6f1f6), Hex(0xffffff), Hex(0xffffff), Hex(0x9fb7c0), Hex(0x7fa05a), Hex(0x6c9cc0),
         Hex(0x8cbc4a), Hex(0x557f2a), 0.22, 0.12, 37},
        // Early evening in autumn.
        {Hex(0x51698f), Hex(0xf0d2a0), Hex(0xfff2d0), Hex(0xf3dcc8), Hex(0x8c8aa0), Hex(0x7a5a34), Hex(0x7a8ca0),
         Hex(0xb0843a), Hex(0x6a4a20), 0.66, 0.36, 53},
    };
    // An out-of-range variant gets the nearest scenery instead of reading past the table.
    return kScenery[std::clamp(variant, 0, kSamplePhotoVariants - 1)];
}

// The edges may also be given in falling order, which several callers use for a fade-out:
// Smooth(0.05, 0.035, x) is 1 below 0.035 and 0 above 0.05.
double Smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Rgb SkyAt(const Scenery& s, double u, double v, double aspect) {
    Rgb c = Mix(s.skyTop, s.skyHorizon, std::pow(std::clamp(v / 0.58, 0.0, 1.0), 1.4));
    // Scaling by the aspect measures both directions in picture heights, which keeps the sun round
    // in a wide picture.
    const double sun = std::hypot((u - s.sunX) * aspect, v - s.sunY);
    c = Mix(c, s.sun, 0.55 * std::exp(-sun * sun / 0.02));
    c = Mix(c, s.sun, Smooth(0.05, 0.035, sun));
    // The noise runs three times faster down than across, so the clouds come out as flat, wide
    // banks.
    const double cloud = Fbm(u * aspect * 3.0, v * 9.0, s.seed, 5) * 0.5 + 0.5;
    const double cover = Smooth(0.56, 0.78, cloud) * Smooth(0.6, 0.1, v);
    return Mix(c, Mix(s.cloud, s.skyHorizon, 0.3 * (1.0 - cloud)), cover * 0.85);
}

}  // namespace

cairo_surface_t* PaintSamplePhoto(int width, int height, int variant) {
    const Scenery& s = SceneryFor(variant);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const double aspect = static_cast<double>(width) / height;
    const double horizon = 0.6;
    // The skylines of the far mountains and the near hills, and the shore, per column.
    std::vector<double> far(static_cast<std::size_t>(width)), near(far.size()), shore(far.size());
    for (int x = 0; x < width; ++x) {
        // Dividing by the height, not the width, keeps the hills' proportions: a wider picture
        // shows more land instead of stretching it.
        const double ux = (x + 0.5) / height;
        const double ridge = RidgedFbm(ux * 1.3 + 0.3 * variant, 0.5, s.seed + 1, 6);
        // Squaring leaves the tall peaks and flattens the rest: a ridge of 1 puts the skyline at
        // 0.23, a ridge of 0.5 only at about 0.46.
        far[x] = horizon - 0.07 - 0.30 * ridge * ridge;
        near[x] = horizon - 0.03 - 0.09 * (Fbm(ux * 1.1, 2.5, s.seed + 2, 4) * 0.5 + 0.5);
        shore[x] = 0.78 + 0.05 * Fbm(ux * 1.5, 7.5, s.seed + 3, 3);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            const double ux = u * aspect;
            Rgb c;
            // The order of these tests settles what hides what. Where the near skyline rises above
            // the far one, the mountain band is empty and the hills begin right at the sky.
            if (v < far[x]) {
                c = SkyAt(s, u, v, aspect);
            } else if (v < near[x]) {
                // Hazy mountains, darker towards their feet, with snow on the highest peaks.
                c = Mix(s.farHills, s.skyHorizon,
                        0.42 - 0.3 * Smooth(0.3, 0.56, v) + 0.12 * Fbm(ux * 10, v * 10, s.seed + 4, 4));
                // Snow needs all three factors: closeness to the skyline, a peak higher than 0.40,
                // and a patch of noise that breaks it up.
                const double snow = Smooth(0.035, 0.01, v - far[x]) * Smooth(0.40, 0.33, far[x]) *
                                    Smooth(-0.2, 0.3, Fbm(ux * 30, v * 30, s.seed + 10, 3));
                c = Mix(c, Hex(0xf2f4f7), snow * 0.85);
            } else if (v < horizon) {
                c = Mix(s.nearHills, s.skyHorizon, 0.12 + 0.12 * Smooth(horizon, near[x], v));
                c = Scale(c, 0.88 + 0.18 * Fbm(ux * 16, v * 16, s.seed + 5, 4));
            } else if (v < shore[x]) {
                // The lake mirrors the sky and hills, broken by ripples.
                const double mirror = 2 * horizon - v + 0.004 * Noise(ux * 3, v * 120, s.seed + 6);
                const Rgb sky = Mix(s.skyTop, s.skyHorizon, std::pow(std::clamp(mirror / 0.58, 0.0, 1.0), 1.4));
                const Rgb above = mirror < near[x] ? (mirror < far[x] ? sky : s.farHills) : s.nearHills;
                c = Mix(above, s.water, 0.45 + 0.25 * Smooth(horizon, shore[x], v));
                c = Scale(c, 0.95 + 0.08 * Noise(ux * 6, v * 90, s.seed + 7));
            } else {
                const double depth = Smooth(shore[x], 1.0, v);
                c = Mix(s.meadow, s.meadowDark, 0.3 + 0.5 * depth + 0.25 * Fbm(ux * 10, v * 24, s.seed + 8, 4));
                const double flower = Noise(ux * 90, v * 90, s.seed + 9);
                if (flower > 0.62 && variant != 1) c = Mix(c, variant == 3 ? Hex(0xe8a040) : Hex(0xf8f0a0), 0.6);
            }
            auto byte = [](double value) {
                // The noise can push a colour outside 0 to 1, and without the clamp it would spill
                // into the neighbouring channel.
                return static_cast<std::uint32_t>(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5);
            };
            row[x] = 0xff000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace artgen
