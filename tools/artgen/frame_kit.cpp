#include "frame_kit.h"

#include <algorithm>
#include <cmath>

#include "frame_noise.h"

namespace artgen {

Window InsideBand(const FrameRaster& raster, double inset, WindowKind kind, double radius, double rise, double lift) {
    Window w = MakeWindow(kind, raster.W() / 2, raster.H() / 2 - lift, raster.W() / 2 - inset,
                          raster.H() / 2 - inset - lift, radius, rise);
    if ((kind == WindowKind::Arch || kind == WindowKind::Gothic) && rise <= 0.0) w.rise = ArchRise(w);
    return w;
}

double ArchRise(const Window& window) {
    return std::min(window.halfWidth, 0.62 * window.halfHeight);
}

void PaintNailHead(FrameRaster& raster, double cx, double cy, double radius, double base, const Material& material) {
    const double unit = raster.Unit();
    raster.PaintBox(cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1,
                    [&](double x, double y, FrameRaster::Cell& cell) {
                        const double r = std::hypot(x - cx, y - cy) / radius;
                        if (r > 1.0 + 1.0 / (radius * unit)) return false;
                        const double dome = std::sqrt(std::max(0.0, 1.0 - r * r));
                        const double cover = std::clamp((1.0 - r) * radius * unit + 0.5, 0.0, 1.0);
                        SurfacePoint sp{x, y, x - cx, y - cy, r, 0};
                        cell.albedo = Mix(cell.albedo, material.colour(sp), cover);
                        const double h = base + radius * 0.45 * dome;
                        cell.height += (std::max<double>(h, cell.height) - cell.height) * cover;
                        if (cover > 0.5) cell.finish = material.finish;
                        return true;
                    });
}

Material BambooMaterial(std::uint8_t finish, std::uint32_t seed, double spacing) {
    auto node = [seed, spacing](const SurfacePoint& p) {
        // Nodes at slightly uneven spacing, different on every pole.
        const double stretch = p.along + 37.0 * p.side + 11.0 * (seed % 7);
        const double k = std::floor(stretch / spacing);
        const double centre = (k + 0.5 + 0.25 * (HashUnit(static_cast<std::int32_t>(k), seed + p.side) - 0.5)) * spacing;
        return (stretch - centre) / 3.0;  // in node widths
    };
    Material m;
    m.finish = finish;
    m.colour = [seed, node](const SurfacePoint& p) {
        const double streak = 0.5 + 0.5 * Noise(p.along * 0.01, p.across * 0.7, seed + p.side);
        Rgb c = Mix(Hex(0xd2bc88), Hex(0xa88c58), 0.2 + 0.45 * streak);
        c = Mix(c, Hex(0x8c9256), 0.22 * (0.5 + 0.5 * Fbm(p.along * 0.004, p.across * 0.05, seed + 3, 2)));
        const double n = node(p);
        c = Mix(c, Hex(0x6e5430), 0.7 * std::exp(-n * n * 1.5));
        c = Mix(c, Hex(0xe6d6a8), 0.3 * std::exp(-(n - 1.6) * (n - 1.6) * 1.2));
        return c;
    };
    m.relief = [node](const SurfacePoint& p) {
        const double n = node(p);
        return 2.2 * std::exp(-n * n * 2.0) - 0.8 * std::exp(-(n + 1.4) * (n + 1.4) * 2.0);
    };
    return m;
}

Material StripedPaint(const std::vector<Rgb>& colours, double stripeWidth, std::uint8_t finish, std::uint32_t seed) {
    return {[colours, stripeWidth, seed](const SurfacePoint& p) {
                const double band = p.across / stripeWidth;
                const auto i = static_cast<std::size_t>(std::clamp(band, 0.0, colours.size() - 1e-9));
                const Rgb base = colours[i % colours.size()];
                return PaintColour(base, p.along + 300.0 * p.side, p.across, seed);
            },
            finish, {}};
}

void PaintPhotoBed(FrameRaster& raster) {
    const Window& opening = raster.Opening();
    raster.Paint([&](double x, double y, FrameRaster::Cell& cell) {
        if (opening.Distance(x, y) > -1.0) return false;
        cell.height = 0.0;
        return true;
    });
}

}  // namespace artgen
