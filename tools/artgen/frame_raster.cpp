/*
 * Keeps a picture as three layers of equal size, colour, height and finish index, and lights them
 * into a finished frame with a transparent opening. Painting functions and Cairo contexts change
 * the layers in any number of steps, with coordinates in design units; Render then reads them
 * without changing them and derives shadows, occlusion and highlights from the heights. Window
 * distances are negative inside the opening and positive outside, and are assumed to change by no
 * more than one unit per unit travelled, which the row loops use to skip work. The last functions
 * check a rendered frame's alpha and encode it as PNG.
 */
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

// The vector must not be zero, as its length is the divisor.
LightVector Normalised(double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}

// v to a whole power by squaring: the shininess of every finish is a whole number.
double WholePower(double v, int n) {
    // Each round squares v and multiplies it in where n has a bit set: for n = 24 the result is
    // v^8 * v^16, found in five rounds. Zero or a negative n gives 1.
    double result = 1.0;
    while (n > 0) {
        if (n & 1) result *= v;
        v *= v;
        n >>= 1;
    }
    return result;
}

// Adding a half rounds to the nearest byte, so a value read from a byte and divided by 255 comes
// back as the same byte.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// A box blur of `radius` pixels in both directions, done twice (close to a Gaussian). Edges
// repeat the outermost pixels. The vertical pass runs along rows with a sum per column,
// which keeps it in the cache.
void BlurInPlace(std::vector<float>& values, int width, int height, int radius) {
    // A radius of 0 leaves the values as they are, and an empty picture must stop here because the
    // clamps below need at least one pixel.
    if (radius < 1 || width <= 0 || height <= 0) return;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    std::vector<float> line(static_cast<std::size_t>(width));
    std::vector<double> sums(static_cast<std::size_t>(width));
    std::vector<float> source;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < height; ++y) {
            float* row = &values[static_cast<std::size_t>(y) * width];
            // A sliding sum makes the cost independent of the radius. It is held in double so that
            // rounding errors from the many additions and subtractions stay small along a row.
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i) sum += row[std::clamp(i, 0, width - 1)];
            for (int x = 0; x < width; ++x) {
                // The result goes to a separate line, since the sum still has to subtract original
                // values up to radius pixels behind x. With radius 1 the sum starts as row[0] +
                // row[0] + row[1], then gains row[2] and loses row[0].
                line[x] = static_cast<float>(sum) * scale;
                sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
            }
            std::copy(line.begin(), line.end(), row);
        }
        // The vertical pass needs the same protection over many rows, so it reads from a copy
        // while it overwrites values. After both passes a single 1 at radius 1 is spread along
        // each axis with weights 1, 2, 3, 2, 1 over 9, so the blur reaches 2 * radius pixels.
        source = values;
        auto sourceRow = [&](int y) { return &source[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width]; };
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int i = -radius; i <= radius; ++i) {
            const float* row = sourceRow(i);
            for (int x = 0; x < width; ++x) sums[x] += row[x];
        }
        for (int y = 0; y < height; ++y) {
            float* out = &values[static_cast<std::size_t>(y) * width];
            const float* add = sourceRow(y + radius + 1);
            const float* remove = sourceRow(y - radius);
            for (int x = 0; x < width; ++x) {
                out[x] = static_cast<float>(sums[x]) * scale;
                sums[x] += add[x] - remove[x];
            }
        }
    }
}

// The caller owns the context and must destroy it; the context holds its own reference to the
// surface.
cairo_t* DesignUnitContext(cairo_surface_t* surface, double unit) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, unit, unit);
    return cr;
}

}  // namespace

Rgb Hex(std::uint32_t rgb) { return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0}; }

// t is not clamped, so values outside 0 to 1 go past a or b. Results may leave the range of a
// colour and are clamped only when they are stored.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// In each finish without metal the first two shares add up to 1, so a flat, unshadowed surface is
// rendered in exactly its painted colour. Changing one share without the other brightens or
// darkens everything that uses the finish.
Finish MatteFinish() { return Finish{0.40, 0.60, 0.0, 1.0, false}; }
Finish PaperFinish() { return Finish{0.62, 0.38, 0.0, 1.0, false}; }
Finish SatinFinish() { return Finish{0.32, 0.68, 0.10, 24.0, false}; }
Finish GlossFinish() { return Finish{0.30, 0.70, 0.45, 70.0, false}; }
Finish GoldFinish() { return Finish{0.20, 0.55, 1.1, 36.0, true}; }
Finish SilverFinish() { return Finish{0.20, 0.55, 1.0, 40.0, true}; }
Finish BrushedFinish() { return Finish{0.30, 0.60, 0.40, 9.0, true}; }

// The shorter side is 600 design units whatever the resolution: 1200 by 1800 pixels gives a unit
// of 2 pixels and a picture of 600 by 900. At first every pixel is black, at height 0 and of
// finish 0, which is matte, and the opening is a centred rectangle.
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

// Finishes are stored per pixel as one byte, so there is room for 255 of them besides the matte
// one at index 0. The first call returns 1.
std::uint8_t FrameRaster::AddFinish(const Finish& finish) {
    finishes_.push_back(finish);
    return static_cast<std::uint8_t>(finishes_.size() - 1);
}

void FrameRaster::Paint(const std::function<bool(double, double, Cell&)>& paint) {
    PaintBox(0.0, 0.0, W(), H(), paint);
}

void FrameRaster::PaintBox(double x0, double y0, double x1, double y1,
                           const std::function<bool(double, double, Cell&)>& paint) {
    // Cairo may hold back drawing, so it is flushed before the pixels are touched directly and
    // told about the change afterwards.
    cairo_surface_flush(colour_);
    unsigned char* data = cairo_image_surface_get_data(colour_);
    const int stride = cairo_image_surface_get_stride(colour_);
    // Rounding outwards includes pixels the box only partly covers, and the clamp cuts it to the
    // picture. At 2 pixels per unit, x from 10 to 20.3 covers pixels 20 to 40.
    const int px0 = std::clamp(static_cast<int>(std::floor(x0 * unit_)), 0, pixelWidth_);
    const int px1 = std::clamp(static_cast<int>(std::ceil(x1 * unit_)), 0, pixelWidth_);
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 * unit_)), 0, pixelHeight_);
    const int py1 = std::clamp(static_cast<int>(std::ceil(y1 * unit_)), 0, pixelHeight_);
    for (int py = py0; py < py1; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(py) * stride);
        for (int px = px0; px < px1; ++px) {
            const std::size_t i = static_cast<std::size_t>(py) * pixelWidth_ + px;
            // The callback gets the pixel's present state and may change any part of it. Fields it
            // leaves alone are written back unchanged, and returning false drops its changes
            // altogether.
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

void FrameRaster::PaintOutside(const Window& window, double from, double beyond, double x0, double y0, double x1,
                               double y1, const std::function<bool(double, double, double, Cell&)>& paint) {
    cairo_surface_flush(colour_);
    unsigned char* data = cairo_image_surface_get_data(colour_);
    const int stride = cairo_image_surface_get_stride(colour_);
    const int px0 = std::clamp(static_cast<int>(std::floor(x0 * unit_)), 0, pixelWidth_);
    const int px1 = std::clamp(static_cast<int>(std::ceil(x1 * unit_)), 0, pixelWidth_);
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 * unit_)), 0, pixelHeight_);
    const int py1 = std::clamp(static_cast<int>(std::ceil(y1 * unit_)), 0, pixelHeight_);
    // Starts one pixel inside from, so that pixels the boundary passes through are painted too and
    // the outline has colour beneath its soft edge.
    const double limit = from - 1.0 / unit_;
    for (int py = py0; py < py1; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(py) * stride);
        const double y = (py + 0.5) / unit_;
        double known = -1e30;  // a lower bound of the distance at the next pixel
        for (int px = px0; px < px1; ++px) {
            const double x = (px + 0.5) / unit_;
            // From beyond outwards the lower bound stands in for the real distance, so paint must
            // treat all such distances alike. With beyond 10 and 2 pixels per unit, a measured 13
            // serves the next six pixels as 12.5 down to 10; the one after would be 9.5 and is
            // measured again.
            const double d = known >= beyond ? known : window.Distance(x, y);
            known = d - 1.0 / unit_;
            if (d < limit) {
                // The bound holds only for the adjacent pixel, so it is dropped before the jump.
                known = -1e30;
                // Every pixel closer than (limit - d) is inside too.
                px += std::max(0, static_cast<int>((limit - d) * unit_) - 1);
                // The loop's own increment completes the jump. With limit 4, d = -1 and 2 pixels
                // per unit, px gains 9 here and 1 there; the pixel it lands on is 5 units on, the
                // first that could reach the limit.
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(py) * pixelWidth_ + px;
            Cell cell;
            cell.height = height_[i];
            const std::uint32_t c = row[px];
            cell.albedo = {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
            cell.finish = finishIndex_[i];
            if (!paint(x, y, d, cell)) continue;
            height_[i] = static_cast<float>(cell.height);
            finishIndex_[i] = cell.finish;
            row[px] = 0xff000000u | (std::uint32_t{ToByte(cell.albedo.r)} << 16) |
                      (std::uint32_t{ToByte(cell.albedo.g)} << 8) | ToByte(cell.albedo.b);
        }
    }
    cairo_surface_mark_dirty(colour_);
}

cairo_t* FrameRaster::ColourContext() { return DesignUnitContext(colour_, unit_); }

// Gives an empty coverage mask the size of the picture. The caller draws into it and then either
// passes it to AddRelief, which destroys it, or destroys it itself.
cairo_t* FrameRaster::ReliefContext() {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelWidth_, pixelHeight_);
    cairo_t* cr = DesignUnitContext(mask, unit_);
    cairo_surface_destroy(mask);  // the context keeps it alive
    return cr;
}

namespace {

// The covered part of a mask, padded by `pad` pixels on every side and clipped to the
// picture, as values 0 to 1.
struct MaskPatch {
    // A width of 0 means that nothing was drawn; loops over the patch then do nothing.
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<float> values;
};

MaskPatch CoveredPatch(cairo_t* cr, int pad) {
    cairo_surface_t* mask = cairo_get_target(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    // The bounds start inside out, so the first covered pixel sets all four, and a right still at
    // -1 means an empty mask.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    MaskPatch patch;
    if (right < 0) return patch;
    patch.x0 = std::max(0, left - pad);
    patch.y0 = std::max(0, top - pad);
    // The right edge is exclusive, hence the + 1. In a mask 100 wide, coverage from 5 to 20 with a
    // pad of 8 gives x0 = 0 and a width of 29.
    patch.width = std::min(w, right + pad + 1) - patch.x0;
    patch.height = std::min(h, bottom + pad + 1) - patch.y0;
    patch.values.resize(static_cast<std::size_t>(patch.width) * patch.height);
    for (int y = 0; y < patch.height; ++y)
        for (int x = 0; x < patch.width; ++x)
            patch.values[static_cast<std::size_t>(y) * patch.width + x] =
                data[static_cast<std::size_t>(y + patch.y0) * stride + x + patch.x0] / 255.0f;
    return patch;
}

}  // namespace

// Adds the mask, softened and scaled by height, to the height field, so overlapping reliefs stack
// and a negative height carves. It takes over the context and destroys it. A negative finish
// leaves the surface's finish alone.
void FrameRaster::AddRelief(cairo_t* relief, double height, double softness, int finish) {
    const int radius = static_cast<int>(std::lround(softness * unit_ * 0.5));
    // The blur spreads 2 * radius pixels and repeats the patch's outermost values, so the patch
    // needs at least that much empty margin or the slope would be cut off. A softness of 2.5 at 2
    // pixels per unit gives radius 3 and a margin of 8.
    MaskPatch patch = CoveredPatch(relief, 2 * radius + 2);
    for (int y = 0; y < patch.height; ++y) {
        for (int x = 0; x < patch.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y + patch.y0) * pixelWidth_ + x + patch.x0;
            // Done before the blur, while the mask still has its crisp edge, so the finish changes
            // at the outline and not somewhere down the softened slope.
            if (finish >= 0 && patch.values[static_cast<std::size_t>(y) * patch.width + x] > 0.5f)
                finishIndex_[i] = static_cast<std::uint8_t>(finish);
        }
    }
    BlurInPlace(patch.values, patch.width, patch.height, radius);
    for (int y = 0; y < patch.height; ++y)
        for (int x = 0; x < patch.width; ++x)
            height_[static_cast<std::size_t>(y + patch.y0) * pixelWidth_ + x + patch.x0] +=
                static_cast<float>(patch.values[static_cast<std::size_t>(y) * patch.width + x] * height);
    cairo_destroy(relief);
}

// Lights the layers in three stages: occlusion from a wide blur of the heights, shadows from a
// sweep over the whole picture, then shading pixel by pixel. The caller owns the new surface.
cairo_surface_t* FrameRaster::Render() const {
    const int w = pixelWidth_, h = pixelHeight_;
    const LightVector light = Normalised(kLightX, kLightY, kLightZ);
    // The viewer looks straight down on the picture, along (0, 0, 1), so the halfway vector is the
    // light plus one in z.
    const LightVector halfway = Normalised(light.x, light.y, light.z + 1.0);
    const double horizontal = std::hypot(light.x, light.y);
    const double stepX = light.x / horizontal, stepY = light.y / horizontal;
    const double rise = light.z / horizontal;  // ray rise in pixels per pixel travelled

    // Occlusion: how far each point lies below the average of its surroundings.
    std::vector<float> blurred = height_;
    BlurInPlace(blurred, w, h, std::max(1, static_cast<int>(std::lround(7.0 * unit_))));

    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* outData = cairo_image_surface_get_data(out);
    const int outStride = cairo_image_surface_get_stride(out);
    cairo_surface_flush(colour_);
    const unsigned char* colourData = cairo_image_surface_get_data(colour_);
    const int colourStride = cairo_image_surface_get_stride(colour_);

    // Cast shadows. The horizon of a point is the highest the surface rises above the ray
    // from it towards the light; it follows from the horizon of the point one step along
    // the ray, so one pass in reading order finds it everywhere (the light comes from the
    // upper left, and from higher than from the left, so the step lands between the two
    // rows above, one column left). The light is a little wide: three heights of it give a
    // penumbra that widens away from the shadow's caster.
    const double ratio = stepY / stepX;  // rows per column along the ray
    // With the light set above, ratio is 1.28: one column left along the ray is 1.28 rows up, so a
    // lookup takes 0.72 of the row above and 0.28 of the one before it.
    const double stepLength = std::hypot(1.0, ratio);
    const int rowsBack = static_cast<int>(std::floor(ratio));
    const float far = static_cast<float>(ratio - rowsBack);
    const float pixelUnit = static_cast<float>(unit_);
    std::vector<float> lit(static_cast<std::size_t>(w) * h, 0.0f);
    std::vector<float> horizon(lit.size());
    for (const double spread : {0.75, 1.0, 1.33}) {
        // How far the shadow's upper edge sinks per column, in pixels: about 1.16 for the middle
        // light. A step 10 pixels high therefore shades between 8 and 9 columns, more with the
        // lower light of 0.75.
        const float drop = static_cast<float>(rise * spread * stepLength);
        // The first column and the top rows have no pixel to look back to. They keep this very low
        // horizon, so nothing outside the picture casts a shadow into it.
        std::fill(horizon.begin(), horizon.end(), -1e9f);
        for (int y = rowsBack + 1; y < h; ++y) {
            const std::size_t nearRow = static_cast<std::size_t>(y - rowsBack) * w;
            const std::size_t farRow = static_cast<std::size_t>(y - rowsBack - 1) * w;
            const std::size_t row = static_cast<std::size_t>(y) * w;
            for (int x = 1; x < w; ++x) {
                const float hq = (height_[nearRow + x - 1] * (1.0f - far) + height_[farRow + x - 1] * far) * pixelUnit;
                const float Hq = horizon[nearRow + x - 1] * (1.0f - far) + horizon[farRow + x - 1] * far;
                // The higher of the neighbour's own surface and the shadow already passing over it
                // carries on to this pixel, so a low object inside a tall one's shadow doesn't end
                // that shadow.
                const float H = std::max(hq, Hq) - drop;
                horizon[row + x] = H;
                const float depth = H - height_[row + x] * pixelUnit;
                // Despite its name, lit holds the amount of shadow: 0 is full light and 1 is full
                // shadow. Each light adds up to a third, reached when the pixel lies 1.5 units
                // below the shadow's edge.
                lit[row + x] += std::clamp(depth / (1.5f * pixelUnit), 0.0f, 1.0f) / 3.0f;
            }
        }
    }
    BlurInPlace(lit, w, h, std::max(1, static_cast<int>(std::lround(1.0 * unit_))));

    for (int y = 0; y < h; ++y) {
        auto* outRow = reinterpret_cast<std::uint32_t*>(outData + static_cast<std::size_t>(y) * outStride);
        const auto* colourRow =
            reinterpret_cast<const std::uint32_t*>(colourData + static_cast<std::size_t>(y) * colourStride);
        const float* above = &height_[static_cast<std::size_t>(std::max(y - 1, 0)) * w];
        const float* here = &height_[static_cast<std::size_t>(y) * w];
        const float* below = &height_[static_cast<std::size_t>(std::min(y + 1, h - 1)) * w];
        double known = -1e30;  // a lower bound of the opening's distance at the next pixel, in pixels
        for (int x = 0; x < w; ++x) {
            // From half a pixel outside the outline the alpha is 1 whatever the exact distance, so
            // the lower bound is good enough there and the costlier measurement is skipped.
            const double d = known >= 0.5 ? known : opening_.Distance((x + 0.5) / unit_, (y + 0.5) / unit_) * unit_;
            known = d - 1.0;
            // The outline fades over one pixel: a centre right on it gets 0.5, and half a pixel to
            // either side gives 0 or 1.
            const double alpha = std::clamp(d + 0.5, 0.0, 1.0);
            if (alpha <= 0.0) {
                // Deep inside the opening: the next pixels up to the outline are clear too.
                const int clearTo = std::min(w, x + std::max(1, static_cast<int>(-d - 0.5)));
                std::fill(outRow + x, outRow + clearTo, 0u);
                x = clearTo - 1;
                known = -1e30;
                continue;
            }
            // Sobel gradient of the height field, in pixels per pixel.
            const int l = std::max(x - 1, 0), r = std::min(x + 1, w - 1);
            // Differences run across two pixels with weights adding up to 4, hence the 8, and
            // unit_ turns heights into pixels. A slope of 45 degrees gives 1. At the border the
            // missing neighbour is the pixel itself, which halves the slope there.
            const double gx =
                ((above[r] + 2.0 * here[r] + below[r]) - (above[l] + 2.0 * here[l] + below[l])) * unit_ / 8.0;
            const double gy =
                ((below[l] + 2.0 * below[x] + below[r]) - (above[l] + 2.0 * above[x] + above[r])) * unit_ / 8.0;
            const double inv = 1.0 / std::sqrt(gx * gx + gy * gy + 1.0);
            const double nx = -gx * inv, ny = -gy * inv, nz = inv;

            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const double shadow = 1.0 - 0.78 * lit[i];
            const double ambientOcclusion =
                std::clamp(1.0 - std::max(0.0, double{blurred[i]} - height_[i]) * 0.045, 0.5, 1.0);

            const Finish& f = finishes_[finishIndex_[i]];
            const std::uint32_t c = colourRow[x];
            const Rgb albedo{((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
            // Dividing by light.z makes a flat surface exactly 1; slopes facing the light go above
            // it, up to about 1.7.
            const double lambert = std::max(0.0, nx * light.x + ny * light.y + nz * light.z) / light.z;
            const double direct = f.diffuse * lambert * shadow;
            const double ambient = f.ambient * ambientOcclusion;
            const double nh = std::max(0.0, nx * halfway.x + ny * halfway.y + nz * halfway.z);
            const double highlight =
                f.specular > 0.0 ? f.specular * WholePower(nh, static_cast<int>(f.shininess)) * shadow : 0.0;
            // From here on lit is the shaded colour and hides the shadow values of the same name,
            // which were read above.
            Rgb lit;
            if (f.metal) {
                // A metal mirrors its surroundings: bright towards the light, dark away from
                // it, so relief reads much more strongly than on paint.
                const double rx = 2.0 * nz * nx, ry = 2.0 * nz * ny;
                const double towards = (rx * stepX + ry * stepY);
                // A flat metal surface has towards = 0 and mirrors 0.48. Shadow takes away at most
                // 39 percent of the mirrored light, half as much as it takes from direct light.
                const double environment = std::clamp(0.48 + 1.6 * towards, 0.05, 1.9) * (0.5 + 0.5 * shadow);
                const double k = ambient * 0.7 + direct * 0.4 + environment * 0.55;
                // The highlight on metal keeps some of the metal's own colour, while the one on
                // paint below is white.
                const Rgb sheen = Mix(albedo, Rgb{1.0, 0.98, 0.92}, 0.35);
                lit = {albedo.r * k + sheen.r * highlight, albedo.g * k + sheen.g * highlight,
                       albedo.b * k + sheen.b * highlight};
            } else {
                const double k = ambient + direct;
                lit = {albedo.r * k + highlight, albedo.g * k + highlight, albedo.b * k + highlight};
            }
            const std::uint32_t a = ToByte(alpha);
            // ARGB32 stores colours multiplied by alpha, and no channel may exceed it. Clamping
            // before the multiplication ensures that: v = 0.5 at alpha 128 stores 64.
            auto channel = [&](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * a + 0.5); };
            outRow[x] = (a << 24) | (channel(lit.r) << 16) | (channel(lit.g) << 8) | channel(lit.b);
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// Returns an empty string for a good frame, otherwise a message about the first pixel that breaks
// a rule: the centre must be clear, the border opaque, and partial alpha confined to the outline.
// It reads alpha from the top byte, so the surface has to be ARGB32.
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
        // The border is already known to be opaque, so it is left out, but the search around a
        // pixel next to it would still reach outside and is clamped.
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
                std::snprintf(message, sizeof message, "pixel (%d, %d) has alpha %u away from the opening's edge", x, y,
                              a);
                return message;
            }
        }
    }
    return {};
}

// Cairo hands over the PNG in pieces, which are appended in order. Its callback is a plain
// function pointer, so the lambda can't capture the vector and receives it through closure.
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
