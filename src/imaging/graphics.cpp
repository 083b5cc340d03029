// Graphics over a cairo_t. The context's matrix at construction is the "page" (device
// pixels); the world transform is kept apart and composed onto it, so resetting the world
// transform returns to device pixels on a window, an image or a scaled printer context alike.
// Images are drawn through Cairo's GOOD filter with padded edges; any reduction is first
// area-averaged to the device size, so large photos neither alias nor cost a slow filter.
// On a page description (a PDF, PostScript or SVG printer page) the edges are not padded:
// the page holds the picture itself, which the printer samples, and a padded edge would
// make Cairo embed a padded copy of the pixels in place of the picture's own coding.
#include "imaging/graphics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "imaging/imaging_internal.h"

namespace imaging {

struct Graphics::Impl {
    cairo_t* cr = nullptr;
    cairo_surface_t* windowSurface = nullptr;  // our wrapper of a window's backing store
    cairo_matrix_t page{};                     // device pixels
    cairo_matrix_t world{};                    // applied before `page`
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    PangoContext* text = nullptr;  // made on first use
    cairo_antialias_t textAntialias = CAIRO_ANTIALIAS_DEFAULT;
    // Pixels of the target per unit, where reductions are reckoned: an image's mapping, else
    // 1 (a printer page's units are its device pixels, whatever its surface counts in).
    double unitPixelsX = 1;
    double unitPixelsY = 1;
    bool pageDescription = false;      // the target keeps pictures as they are drawn (no pixels)
    std::optional<DrawingOn> drawing;  // on an image: its pixels are being drawn on

    // The context's own state (a printer's printable-area clip, say) is saved once here;
    // our clip is set on top of it, so replacing or resetting our clip never loses it, and
    // the context is handed back as it came.
    Impl(cairo_t* context, cairo_surface_t* ownedSurface) : cr(context), windowSurface(ownedSurface) {
        pageDescription = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
        cairo_get_matrix(cr, &page);
        cairo_matrix_init_identity(&world);
        cairo_save(cr);
    }
    ~Impl() {
        if (text != nullptr) g_object_unref(text);
        cairo_restore(cr);
        cairo_surface_flush(cairo_get_target(cr));
        cairo_destroy(cr);
        if (windowSurface != nullptr) {
            cairo_surface_finish(windowSurface);
            cairo_surface_destroy(windowSurface);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void ApplyTransform() {
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &world, &page);
        cairo_set_matrix(cr, &combined);
    }

    // Back to the context's own clip, keeping our transform and smoothing.
    void DropClip() {
        cairo_restore(cr);
        cairo_save(cr);
        cairo_set_antialias(cr, antialias);
        ApplyTransform();
    }

    PangoLayout* MakeLayout(const std::string& utf8, const Font& font) {
        if (text == nullptr) text = CreateTextContext();
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, textAntialias);
        pango_cairo_context_set_font_options(text, options);
        cairo_font_options_destroy(options);
        pango_cairo_update_context(cr, text);
        PangoLayout* layout = pango_layout_new(text);
        pango_layout_set_font_description(layout, font.Internal()->description);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    void DrawPart(cairo_surface_t* surface, platform::Rect source, double x, double y, double width, double height,
                  double alpha);
};

namespace {

void SetSourceColour(cairo_t* cr, platform::Colour colour) {
    cairo_set_source_rgb(cr, platform::RedOf(colour) / 255.0, platform::GreenOf(colour) / 255.0,
                         platform::BlueOf(colour) / 255.0);
}

// Inverts in place: opaque pixels get the bitwise NOT of their colour bits; a translucent
// pixel gets alpha minus each premultiplied channel (the NOT of its straight colour), which
// keeps it a valid premultiplied pixel. Either way alpha is kept and twice restores.
void InvertPixels(cairo_surface_t* surface, int left, int top, int right, int bottom) {
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = left; x < right; ++x) {
            std::uint32_t pixel = row[x];
            std::uint32_t alpha = pixel >> 24;
            if (alpha == 255) {
                row[x] = pixel ^ 0x00FFFFFFu;
            } else {
                std::uint32_t r = alpha - std::min((pixel >> 16) & 0xFF, alpha);
                std::uint32_t g = alpha - std::min((pixel >> 8) & 0xFF, alpha);
                std::uint32_t b = alpha - std::min(pixel & 0xFF, alpha);
                row[x] = (alpha << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, left, top, right - left, bottom - top);
}

}  // namespace

void Graphics::Impl::DrawPart(cairo_surface_t* surface, platform::Rect source, double x, double y, double width,
                              double height, double alpha) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 || alpha <= 0) return;
    double scaleX = width / source.width;
    double scaleY = height / source.height;
    // Target pixels per source pixel along each source axis, the world transform included.
    double stepX = scaleX * std::hypot(world.xx * unitPixelsX, world.yx * unitPixelsY);
    double stepY = scaleY * std::hypot(world.xy * unitPixelsX, world.yy * unitPixelsY);
    cairo_surface_t* shrunk = nullptr;
    if (stepX < 1 || stepY < 1) {
        // Rounded down, so what is left for Cairo is an enlargement by at most a pixel,
        // which its GOOD filter does bilinearly; its own reductions are many times slower.
        // The small epsilon keeps an exact fit (6000 -> 500) from losing a pixel.
        int shrunkWidth = std::clamp(static_cast<int>(std::floor(source.width * stepX + 1e-6)), 1, source.width);
        int shrunkHeight = std::clamp(static_cast<int>(std::floor(source.height * stepY + 1e-6)), 1, source.height);
        // A turn alone can leave a step a rounding error below 1 (hypot(cos, sin) < 1 at 40
        // degrees): resampling to the same size would copy the picture unchanged, at full cost.
        if (shrunkWidth < source.width || shrunkHeight < source.height) {
            shrunk = Resample(surface, source.x, source.y, source.width, source.height, shrunkWidth, shrunkHeight);
        }
        if (shrunk != nullptr) {
            surface = shrunk;
            source = {0, 0, shrunkWidth, shrunkHeight};
            scaleX = width / shrunkWidth;
            scaleY = height / shrunkHeight;
        }
    }
    bool wholeImage = source.x == 0 && source.y == 0 && source.width == cairo_image_surface_get_width(surface) &&
                      source.height == cairo_image_surface_get_height(surface);
    cairo_surface_t* part = nullptr;
    if (!wholeImage) {
        // The filter and the padding must see only the part, not its neighbours in the image.
        part = cairo_surface_create_for_rectangle(surface, source.x, source.y, source.width, source.height);
        surface = part;
        source.x = 0;
        source.y = 0;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scaleX, scaleY);
    cairo_translate(cr, -source.x, -source.y);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Padding samples the edge pixels beyond the edge, so the filter does not fade the
    // borders of the picture towards transparent.
    cairo_pattern_set_extend(pattern, pageDescription ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, source.x, source.y, source.width, source.height);
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    if (shrunk != nullptr) cairo_surface_destroy(shrunk);
    if (part != nullptr) cairo_surface_destroy(part);
}

Graphics::Graphics(platform::DeviceContext& context) {
    platform::PixelBuffer pixels = context.Pixels();
    if (pixels.data == nullptr || pixels.width <= 0 || pixels.height <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data, CAIRO_FORMAT_ARGB32, pixels.width,
                                                                   pixels.height, pixels.stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    impl_ = std::make_unique<Impl>(cairo_create(surface), surface);
}

Graphics::Graphics(Image& image) {
    cairo_surface_t* surface = SurfaceForChange(image);
    if (surface == nullptr) return;
    impl_ = std::make_unique<Impl>(cairo_create(surface), nullptr);
    impl_->drawing.emplace(image.Internal()->pixels);
}

Graphics::Graphics(Image& image, const UnitMapping& mapping) {
    if (!(mapping.pixelsPerUnitX > 0) || !(mapping.pixelsPerUnitY > 0)) return;
    cairo_surface_t* surface = SurfaceForChange(image);
    if (surface == nullptr) return;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, mapping.pixelsPerUnitX, mapping.pixelsPerUnitY);
    cairo_translate(cr, -mapping.originX, -mapping.originY);
    impl_ = std::make_unique<Impl>(cr, nullptr);
    impl_->drawing.emplace(image.Internal()->pixels);
    impl_->unitPixelsX = mapping.pixelsPerUnitX;
    impl_->unitPixelsY = mapping.pixelsPerUnitY;
}

Graphics::Graphics(platform::PrinterPage& page) {
    auto* cr = reinterpret_cast<cairo_t*>(page.context);
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    impl_ = std::make_unique<Impl>(cairo_reference(cr), nullptr);
}

Graphics::~Graphics() = default;

bool Graphics::Valid() const { return impl_ != nullptr; }

void Graphics::SetSmoothing(Smoothing smoothing) {
    if (!impl_) return;
    impl_->antialias = smoothing == Smoothing::None ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT;
    cairo_set_antialias(impl_->cr, impl_->antialias);
}

void Graphics::SetTextHint(TextHint hint) {
    if (!impl_) return;
    impl_->textAntialias = hint == TextHint::AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_DEFAULT;
}

void Graphics::SetPageUnitPixels() {}

void Graphics::SetClip(platform::Rect clip) {
    if (!impl_) return;
    impl_->DropClip();
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, clip.x, clip.y, std::max(clip.width, 0), std::max(clip.height, 0));
    cairo_clip(impl_->cr);
}

void Graphics::ResetClip() {
    if (impl_) impl_->DropClip();
}

void Graphics::RotateAbout(float degrees, float cx, float cy) {
    if (!impl_) return;
    // Appended to the world transform: move the centre to the origin, turn, move it back.
    cairo_matrix_t toOrigin;
    cairo_matrix_t turn;
    cairo_matrix_t back;
    cairo_matrix_init_translate(&toOrigin, -cx, -cy);
    cairo_matrix_init_rotate(&turn, degrees * std::numbers::pi / 180.0);  // y points down: positive is clockwise
    cairo_matrix_init_translate(&back, cx, cy);
    cairo_matrix_multiply(&impl_->world, &impl_->world, &toOrigin);
    cairo_matrix_multiply(&impl_->world, &impl_->world, &turn);
    cairo_matrix_multiply(&impl_->world, &impl_->world, &back);
    impl_->ApplyTransform();
}

void Graphics::ResetTransform() {
    if (!impl_) return;
    cairo_matrix_init_identity(&impl_->world);
    impl_->ApplyTransform();
}

void Graphics::FillRectangle(platform::Colour colour, platform::Rect rect) {
    if (!impl_ || rect.width <= 0 || rect.height <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    SetSourceColour(cr, colour);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
}

void Graphics::DrawImage(const Image& image, platform::Rect destination) {
    cairo_surface_t* surface = SurfaceOf(image);
    if (!impl_ || surface == nullptr) return;
    impl_->DrawPart(surface, {0, 0, image.Width(), image.Height()}, destination.x, destination.y, destination.width,
                    destination.height, 1.0);
}

void Graphics::DrawImageAt(const Image& image, platform::Point at) {
    DrawImage(image, {at.x, at.y, image.Width(), image.Height()});
}

void Graphics::DrawImageWithAlpha(const Image& image, platform::Rect source, platform::Rect destination, float alpha) {
    cairo_surface_t* surface = SurfaceOf(image);
    if (!impl_ || surface == nullptr || source.width <= 0 || source.height <= 0) return;
    // A source reaching outside the image keeps only its inside part, mapped to the
    // matching part of the destination.
    int left = std::max(source.x, 0);
    int top = std::max(source.y, 0);
    int right = std::min(source.x + source.width, image.Width());
    int bottom = std::min(source.y + source.height, image.Height());
    if (right <= left || bottom <= top) return;
    double scaleX = static_cast<double>(destination.width) / source.width;
    double scaleY = static_cast<double>(destination.height) / source.height;
    impl_->DrawPart(surface, {left, top, right - left, bottom - top}, destination.x + (left - source.x) * scaleX,
                    destination.y + (top - source.y) * scaleY, (right - left) * scaleX, (bottom - top) * scaleY,
                    std::clamp(alpha, 0.0f, 1.0f));
}

void Graphics::InvertRectangle(platform::Rect rect) {
    if (!impl_ || rect.width <= 0 || rect.height <= 0) return;
    cairo_surface_t* target = cairo_get_target(impl_->cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32) {
        // The rectangle's corners in the image's pixels (the page of an image is a scale and a shift).
        double x0 = rect.x, y0 = rect.y;
        double x1 = static_cast<double>(rect.x) + rect.width, y1 = static_cast<double>(rect.y) + rect.height;
        cairo_matrix_transform_point(&impl_->page, &x0, &y0);
        cairo_matrix_transform_point(&impl_->page, &x1, &y1);
        auto pixel = [](double value, int limit) {
            return static_cast<int>(std::clamp(std::round(value), 0.0, double(limit)));
        };
        const int width = cairo_image_surface_get_width(target);
        const int height = cairo_image_surface_get_height(target);
        int left = pixel(std::min(x0, x1), width);
        int right = pixel(std::max(x0, x1), width);
        int top = pixel(std::min(y0, y1), height);
        int bottom = pixel(std::max(y0, y1), height);
        if (right > left && bottom > top) InvertPixels(target, left, top, right, bottom);
        return;
    }
    // Vector targets (a printer page) have no pixels to read: white in difference mode
    // inverts what lies beneath.
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_set_matrix(cr, &impl_->page);
    cairo_new_path(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Graphics::DrawString(const std::string& text, const Font& font, platform::RectF layout, const StringFormat& format,
                          platform::Colour colour) {
    if (!impl_ || !font.Valid()) return;
    std::string utf8 = DisplayText(text);
    if (utf8.empty()) return;
    cairo_t* cr = impl_->cr;
    PangoLayout* pango = impl_->MakeLayout(utf8, font);
    // A width or height of zero means "no limit" in that direction, as with the measuring.
    constexpr double Unlimited = 1e7;
    bool limitWidth = layout.width > 0;
    bool limitHeight = layout.height > 0;
    double x = layout.x;
    if (limitWidth) {
        pango_layout_set_width(pango, static_cast<int>(std::lround(layout.width * PANGO_SCALE)));
        pango_layout_set_wrap(pango, PANGO_WRAP_WORD_CHAR);
    }
    if (format.alignment == TextAlignment::Centre) {
        pango_layout_set_alignment(pango, PANGO_ALIGN_CENTER);
        if (!limitWidth) {
            // Without a width the lines are centred about the layout's left edge.
            PangoRectangle logical;
            pango_layout_get_extents(pango, nullptr, &logical);
            x -= logical.width / (2.0 * PANGO_SCALE);
        }
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, limitWidth ? layout.x : -Unlimited, limitHeight ? layout.y : -Unlimited,
                    limitWidth ? layout.width : 2 * Unlimited, limitHeight ? layout.height : 2 * Unlimited);
    cairo_clip(cr);
    SetSourceColour(cr, colour);
    cairo_move_to(cr, x, layout.y);
    pango_cairo_show_layout(cr, pango);
    cairo_restore(cr);
    g_object_unref(pango);
}

platform::SizeF Graphics::MeasureString(const std::string& text, const Font& font) {
    if (!impl_ || !font.Valid()) return {};
    std::string utf8 = DisplayText(text);
    if (utf8.empty()) return {};
    PangoLayout* pango = impl_->MakeLayout(utf8, font);
    PangoRectangle logical;
    pango_layout_get_extents(pango, nullptr, &logical);
    g_object_unref(pango);
    return {static_cast<float>(logical.width) / PANGO_SCALE, static_cast<float>(logical.height) / PANGO_SCALE};
}

}  // namespace imaging
