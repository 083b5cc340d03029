// Fonts from logical-font records, over Pango with fontconfig. A positive lfHeight is a cell
// height (ascent + descent); it becomes an em size through the face's OS/2 winAscent and
// winDescent, which is how the records were sized when they were made, and the result is
// nudged so that Pango's own line height is never below the cell height asked for.
#include "imaging/font.h"

#include <glib.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <hb-ot.h>

#include "imaging/imaging_internal.h"
#include "platform/text.h"

namespace imaging {

namespace {

// lfHeight 0 asks for "a default size"; this is the cell height it gets.
constexpr int DefaultCellHeight = 16;
constexpr const char* DefaultFamily = "Sans";
constexpr std::int64_t MostFontPixels = 30000;

// Windows-1252 for bytes 0x80 to 0x9F; the five unassigned bytes map to the C1 controls of
// the same value, as the system's own conversion does.
constexpr char32_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Em size over cell size (unitsPerEm / (winAscent + winDescent)) of the face Pango picked.
// Faces without an OS/2 table fall back to their horizontal ascender and descender.
double EmPerCell(PangoFont* font) {
    hb_font_t* shaping = pango_font_get_hb_font(font);
    if (shaping == nullptr) return 1.0;
    hb_face_t* face = hb_font_get_face(shaping);
    hb_font_t* unscaled = hb_font_create(face);  // scaled to unitsPerEm: positions in font units
    hb_position_t ascent = 0;
    hb_position_t descent = 0;
    bool fromOs2 = hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent) &&
                   hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent);
    if (!fromOs2) {
        hb_font_extents_t extents{};
        hb_font_get_h_extents(unscaled, &extents);
        ascent = extents.ascender;
        descent = extents.descender;
    }
    unsigned unitsPerEm = hb_face_get_upem(face);
    hb_font_destroy(unscaled);
    double cell = std::abs(static_cast<double>(ascent)) + std::abs(static_cast<double>(descent));
    return cell > 0 ? unitsPerEm / cell : 1.0;
}

// Ascent + descent of the loaded font, in Pango units, as layout lines will measure it.
int LineHeightUnits(PangoFont* font) {
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    int height = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    return height;
}

}  // namespace

PangoContext* CreateTextContext() {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

void SetFaceName(LogFontA& font, const std::string& face) {
    // Up to the first zero byte, and never inside a UTF-8 sequence: a broken character is dropped whole.
    const std::string_view text(face.c_str());
    const std::size_t length = platform::Utf8CutPoint(text, sizeof(font.lfFaceName) - 1);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::memcpy(font.lfFaceName, face.data(), length);
}

std::string FaceName(const LogFontA& font) {
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)));
}

std::string DisplayText(const std::string& bytes) {
    // Texts come from zero-terminated records: they end at the first zero byte.
    std::size_t length = std::strlen(bytes.c_str());
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(length), nullptr)) return bytes.substr(0, length);
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char32_t{byte});
    }
    return text;
}

Font::Font() = default;
Font::~Font() = default;
Font::Font(Font&& other) noexcept = default;
Font& Font::operator=(Font&& other) noexcept = default;

Font Font::FromLogFont(const LogFontA& logFont) {
    std::string family = DisplayText(FaceName(logFont));
    if (family.empty()) family = DefaultFamily;

    auto impl = std::make_unique<Impl>();
    impl->description = pango_font_description_new();
    pango_font_description_set_family(impl->description, family.c_str());
    int weight = logFont.lfWeight == 0 ? PANGO_WEIGHT_NORMAL : std::clamp(logFont.lfWeight, 100, 1000);
    pango_font_description_set_weight(impl->description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(impl->description, logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Magnitudes beyond any screen or page are cut so the sizes below stay in range, and
    // below where the font stack fails to make a scaled font (about 60000 pixels an em here,
    // with warnings on standard error and nothing drawn).
    std::int64_t height = std::clamp<std::int64_t>(logFont.lfHeight, -MostFontPixels, MostFontPixels);
    bool cellHeight = height >= 0;
    double pixels = height == 0 ? DefaultCellHeight : static_cast<double>(std::llabs(height));

    PangoContext* context = CreateTextContext();
    PangoFontMap* fontMap = pango_context_get_font_map(context);
    pango_font_description_set_absolute_size(impl->description, 100.0 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(fontMap, context, impl->description);
    if (font == nullptr) {
        g_object_unref(context);
        return Font();
    }
    double em = cellHeight ? pixels * EmPerCell(font) : pixels;
    double size = std::max(1.0, std::round(em * PANGO_SCALE));
    pango_font_description_set_absolute_size(impl->description, size);
    if (cellHeight) {
        // Pango rounds ascent and descent separately; grow the size by whole units until
        // one line is at least the cell height, so callers that truncate get it exactly.
        int target = static_cast<int>(pixels * PANGO_SCALE);
        for (int attempt = 0; attempt < 4; ++attempt) {
            g_object_unref(font);
            font = pango_font_map_load_font(fontMap, context, impl->description);
            if (font == nullptr) break;
            int line = LineHeightUnits(font);
            if (line <= 0 || line >= target) break;
            size = std::ceil(size * target / line);
            pango_font_description_set_absolute_size(impl->description, size);
        }
    }
    if (font != nullptr) {
        PangoFontDescription* described = pango_font_describe(font);
        const char* resolved = pango_font_description_get_family(described);
        impl->resolvedFamily = resolved != nullptr ? resolved : family;
        pango_font_description_free(described);
        g_object_unref(font);
    }
    g_object_unref(context);

    Font result;
    result.impl_ = std::move(impl);
    return result;
}

bool Font::Valid() const { return impl_ != nullptr && impl_->description != nullptr; }

std::string Font::ResolvedFamily() const { return impl_ ? impl_->resolvedFamily : std::string(); }

}  // namespace imaging
