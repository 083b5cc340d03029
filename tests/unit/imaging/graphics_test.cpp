// Graphics on images: fills and their colour order, images scaled, rotated about a centre
// and drawn with an alpha factor, clipping, pixel inversion, and text drawn into a layout
// rectangle (wrapped, cut, centred).
#include "imaging/graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "imaging/encoder.h"
#include "platform/headless/headless_gtest.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

using fixtures::ChannelDistance;
using imaging::Graphics;
using imaging::Image;

// Colours as PixelAt gives them: alpha in the top byte, then red, green and blue. The drawing
// calls take a platform::Colour with red in the low byte instead, so a fill that should read back
// as Red is written 0x0000FF, and one that should read back as Blue is written 0xFF0000.
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Yellow = 0xFFFFFF00u;

// Fills through Graphics itself, so the colour is in the drawing calls' order (red lowest) and the
// picture comes back opaque, ready to be blended or written on.
Image Filled(int width, int height, platform::Colour colour) {
    Image image = Image::Blank(width, height);
    Graphics graphics(image);
    graphics.FillRectangle(colour, {0, 0, width, height});
    return image;
}

// Pixels darker than mid-grey on a white picture, i.e. where text was drawn.
struct Ink {
    // The bounds start inside out, so the first dark pixel sets all four: one at (7, 3) gives left
    // 7, right 8, top 3, bottom 4. Until then right stays -1, which is what Any() looks at; the
    // other bounds mean nothing when it is false.
    int left = 1 << 30;
    int right = -1;  // exclusive bounds
    int top = 1 << 30;
    int bottom = -1;
    bool Any() const { return right >= 0; }
};

Ink InkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            // The blue byte alone is tested. White paper has 255 there and both black and red text
            // have 0, so either counts as ink; blue text would not. Antialiased edge pixels
            // lighter than half are left out, which makes the bounds a little tighter than the
            // drawn glyphs.
            if ((image.PixelAt(x, y) & 0xFF) < 128) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

// A positive lfHeight is the height of a whole line, not of the em, so the text tests can reckon
// in lines of exactly 24 pixels.
imaging::Font CaptionFont(const std::string& face = "Arial", int cellHeight = 24) {
    imaging::LogFontA record;
    record.lfHeight = cellHeight;
    record.lfWeight = 400;
    imaging::SetFaceName(record, face);
    return imaging::Font::FromLogFont(record);
}

TEST(GraphicsFill, ColoursAreRedInTheLowByteAndOpaque) {
    struct Case {
        platform::Colour colour;
        std::uint32_t argb;
    };
    // The last case has a filled top byte, 0xAB, which must be ignored: the pixel still comes out
    // as opaque Red and not as a translucent one.
    for (Case c : {Case{0x0000FF, Red}, Case{0x00FF00, Green}, Case{0xFF0000, Blue},
                   Case{platform::MakeColour(0x12, 0x34, 0x56), 0xFF123456u}, Case{0xAB000000u | 0x0000FF, Red}}) {
        Image image = Image::Blank(4, 4);  // transparent: the fill must not blend with it
        Graphics graphics(image);
        // Rectangles are left, top, width, height. {1, 1, 2, 2} covers pixels 1 and 2 each way, so
        // (0, 0) and (3, 3) are the nearest diagonal neighbours that must stay untouched.
        graphics.FillRectangle(c.colour, {1, 1, 2, 2});
        EXPECT_EQ(image.PixelAt(1, 1), c.argb) << std::hex << c.colour;
        EXPECT_EQ(image.PixelAt(2, 2), c.argb);
        EXPECT_EQ(image.PixelAt(0, 0), 0u);
        EXPECT_EQ(image.PixelAt(3, 3), 0u);
    }
}

TEST(GraphicsDrawImage, ScalesIntoTheRectangleWithoutFadingItsEdges) {
    Image red = fixtures::SolidImage(10, 10, Red);
    Image target = Image::Blank(50, 50);
    Graphics graphics(target);
    // Ten pixels go to 37 across and 23 down, factors of 3.7 and 2.3, so the border pixels are
    // interpolated. A filter that took in transparent black from beyond the source would fade
    // them, and the exact comparison below would fail at x 5 and 41 or y 6 and 28.
    graphics.DrawImage(red, {5, 6, 37, 23});
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            bool inside = x >= 5 && x < 42 && y >= 6 && y < 29;
            ASSERT_EQ(target.PixelAt(x, y), inside ? Red : 0u) << x << "," << y;
        }
    }
    // An empty picture and a rectangle of no width must both draw nothing. Pixel (0, 0) lies in or
    // at the edge of both rectangles but outside the red one above, so it is still 0 if they were
    // ignored.
    graphics.DrawImage(Image(), {0, 0, 50, 50});
    graphics.DrawImage(red, {0, 0, 0, 50});
    EXPECT_EQ(target.PixelAt(0, 0), 0u);
}

TEST(GraphicsDrawImage, LargeReductionsAverageInsteadOfSampling) {
    // Reduced from 400 to 50, each target pixel stands for 8 x 8 checks, half black and half
    // white, whose mean is about 0x80. Picking single source pixels would give pure black or white
    // instead.
    Image checks = fixtures::MakeImage(400, 400, [](int x, int y) { return (x + y) % 2 ? 0xFF000000u : White; });
    for (float degrees : {0.0f, 7.0f}) {
        // The red ground is far from grey, so a pixel the picture failed to reach is caught as
        // well.
        Image target = Filled(60, 60, 0x0000FF);
        Graphics graphics(target);
        graphics.RotateAbout(degrees, 30, 30);
        graphics.DrawImage(checks, {5, 5, 50, 50});
        // The samples keep to the middle 30 x 30 pixels of the 50 x 50 picture. Even turned by 7
        // degrees its edges stay outside them, so blending with the ground cannot disturb the
        // mean.
        for (int y = 15; y < 45; y += 3) {
            for (int x = 15; x < 45; x += 3) {
                ASSERT_LE(ChannelDistance(target.PixelAt(x, y), 0xFF808080u), 4) << degrees << " at " << x << "," << y;
            }
        }
    }
}

TEST(GraphicsDrawImage, AtOwnSizeCopiesPixels) {
    Image pattern = fixtures::MakeImage(9, 7);
    Image target = Image::Blank(20, 20);
    Graphics graphics(target);
    // The 9 x 7 pattern fills x 4 to 12 and y 3 to 9. Each pixel must match exactly, which any
    // resampling or half-pixel shift would spoil; (3, 3) and (13, 3) are the columns just outside.
    graphics.DrawImageAt(pattern, {4, 3});
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) ASSERT_EQ(target.PixelAt(x + 4, y + 3), fixtures::PatternColour(x, y));
    }
    EXPECT_EQ(target.PixelAt(3, 3), 0u);
    EXPECT_EQ(target.PixelAt(13, 3), 0u);
}

// A 20 x 20 picture: red, green, blue and white quarters with a yellow 4 x 4 centre.
Image Quarters() {
    // The centre is tested before the quarters, so it lies over all four. With a different colour
    // in each quarter, every quarter turn gives a different arrangement, and a turn the wrong way
    // cannot pass for the right one.
    return fixtures::MakeImage(20, 20, [](int x, int y) {
        if (x >= 8 && x < 12 && y >= 8 && y < 12) return Yellow;
        if (y < 10) return x < 10 ? Red : Green;
        return x < 10 ? Blue : White;
    });
}

TEST(GraphicsRotateAbout, TurnsClockwiseAboutTheCentreWhichStaysInPlace) {
    struct Case {
        float degrees;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;  // quarters of the result
    };
    // Read 90 as clockwise: the bottom-left quarter (Blue) moves to the top left, the top-left
    // (Red) to the top right, and so on round. 7 degrees is too small a turn to carry a sampled
    // pixel into another quarter.
    const Case cases[] = {
        {0, Red, Green, Blue, White},   {90, Blue, Red, White, Green}, {180, White, Blue, Green, Red},
        {-90, Green, White, Red, Blue}, {7, Red, Green, Blue, White},
    };
    for (const Case& c : cases) {
        Image target = Image::Blank(100, 100);
        Graphics graphics(target);
        // The turn applies to what is drawn after it, so it has to be set before DrawImage. The
        // rectangle below has its centre at (50, 50), the point turned about, and so the picture
        // turns on the spot.
        graphics.RotateAbout(c.degrees, 50, 50);
        graphics.DrawImage(Quarters(), {40, 40, 20, 20});
        // The yellow centre covers pixels 48 to 51, so (49, 49) and (50, 50) lie on either side of
        // the exact middle. A result shifted by a few pixels would lose one of them.
        EXPECT_EQ(target.PixelAt(50, 50), Yellow) << c.degrees;
        EXPECT_EQ(target.PixelAt(49, 49), Yellow) << c.degrees;
        // The four samples lie about 5.5 pixels from the middle each way, clear of the yellow
        // centre and of the picture's outer edge at 10.
        EXPECT_EQ(target.PixelAt(44, 44), c.topLeft) << c.degrees;
        EXPECT_EQ(target.PixelAt(55, 44), c.topRight) << c.degrees;
        EXPECT_EQ(target.PixelAt(44, 55), c.bottomLeft) << c.degrees;
        EXPECT_EQ(target.PixelAt(55, 55), c.bottomRight) << c.degrees;

        // After a reset the next item is drawn upright again.
        graphics.ResetTransform();
        graphics.DrawImage(Quarters(), {0, 0, 20, 20});
        EXPECT_EQ(target.PixelAt(4, 4), Red);
        EXPECT_EQ(target.PixelAt(15, 15), White);
    }
}

TEST(GraphicsRotateAbout, CornersMoveOnTheCircleAroundTheCentre) {
    // A one-pixel marker at the top-left corner of a 40 x 20 photo turned 90 degrees
    // clockwise about the photo's centre lands top-right of the centre.
    Image photo = fixtures::MakeImage(40, 20, [](int x, int y) { return x < 2 && y < 2 ? Red : Blue; });
    Image target = Image::Blank(100, 100);
    Graphics graphics(target);
    graphics.RotateAbout(90, 50, 50);
    // The rectangle's centre is (30 + 20, 40 + 10), the point turned about. After a quarter turn
    // the photo covers x 40 to 59 and y 30 to 69.
    graphics.DrawImage(photo, {30, 40, 40, 20});
    // (30, 40) relative to (50, 50) is (-20, -10); turned clockwise it is (10, -20).
    EXPECT_EQ(target.PixelAt(59, 30), Red);
    // The red corner is 2 x 2 pixels in the photo and lands on x 58 to 59, y 30 to 31. This pixel
    // is further inside the turned photo, so it shows that the rest came along.
    EXPECT_EQ(target.PixelAt(55, 35), Blue);
    EXPECT_EQ(target.PixelAt(30, 40), 0u);  // where the corner was is now outside the photo
}

TEST(GraphicsDrawImageWithAlpha, BlendsByTheFactor) {
    Image target = Filled(10, 10, 0xFF0000);  // blue
    Graphics graphics(target);
    // The first rectangle is the part of the source, the second where it goes. At 0.65 the red
    // channel becomes 0.65 x 255 = 165.75 and the blue below it keeps 0.35 x 255 = 89.25; the
    // tolerance of 1 allows for rounding. The ground is opaque, so the result must be too.
    graphics.DrawImageWithAlpha(fixtures::SolidImage(10, 10, Red), {0, 0, 10, 10}, {0, 0, 10, 10}, 0.65f);
    std::uint32_t blended = target.PixelAt(5, 5);
    EXPECT_EQ(blended >> 24, 255u);
    EXPECT_NEAR(fixtures::Channel(blended, 16), 0.65 * 255, 1.0);
    EXPECT_EQ(fixtures::Channel(blended, 8), 0);
    EXPECT_NEAR(fixtures::Channel(blended, 0), 0.35 * 255, 1.0);

    // Half opacity of a frame whose opening is transparent leaves the opening untouched.
    Image frame = fixtures::MakeImage(10, 10, [](int x, int) { return x < 5 ? White : 0u; });
    Image photo = Filled(10, 10, 0x00FF00);
    Graphics onPhoto(photo);
    // The factor multiplies the frame's own alpha: 0 stays 0 in the opening, and the opaque white
    // becomes half. White at half over green gives 0x80 in red and blue while green stays 0xFF.
    onPhoto.DrawImageWithAlpha(frame, {0, 0, 10, 10}, {0, 0, 10, 10}, 0.5f);
    EXPECT_EQ(photo.PixelAt(7, 5), Green);
    EXPECT_LE(ChannelDistance(photo.PixelAt(2, 5), 0xFF80FF80u), 1);
}

TEST(GraphicsDrawImageWithAlpha, DrawsOnlyTheSourcePart) {
    Image halves = fixtures::MakeImage(20, 10, [](int x, int) { return x < 10 ? Green : Red; });
    Image target = Filled(30, 30, 0xFFFFFF);
    Graphics graphics(target);
    // The right half alone is drawn, enlarged three times. The check includes column 0, where a
    // filter reading past the source part would mix in green from the neighbouring half.
    graphics.DrawImageWithAlpha(halves, {10, 0, 10, 10}, {0, 0, 30, 30}, 1.0f);
    for (int y = 0; y < 30; y += 2) {
        for (int x = 0; x < 30; x += 2) ASSERT_EQ(target.PixelAt(x, y), Red) << x << "," << y;
    }
}

TEST(GraphicsClip, LimitsDrawingUntilReset) {
    Image target = Image::Blank(20, 20);
    Graphics graphics(target);
    graphics.SetClip({2, 3, 5, 4});
    graphics.SetClip({5, 5, 10, 10});  // replaces the first
    graphics.FillRectangle(0x0000FF, {0, 0, 20, 20});
    // This pixel is in the first clip but not the second. If the two were intersected rather than
    // replaced, just x and y 5 to 6 would be left and (14, 14) would stay empty.
    EXPECT_EQ(target.PixelAt(3, 4), 0u);
    EXPECT_EQ(target.PixelAt(5, 5), Red);
    EXPECT_EQ(target.PixelAt(14, 14), Red);
    EXPECT_EQ(target.PixelAt(15, 15), 0u);
    graphics.ResetClip();
    // (19, 19) lies outside both earlier clips, so it turns green only if the reset lifted the
    // clipping altogether.
    graphics.FillRectangle(0x00FF00, {0, 0, 20, 20});
    EXPECT_EQ(target.PixelAt(19, 19), Green);
}

TEST(GraphicsInvertRectangle, NotOfTheColourTwiceRestoresAndIgnoresTheTransform) {
    Image target = fixtures::MakeImage(40, 30);
    // The expected values come from this copy, which must not share pixels with the picture being
    // inverted.
    Image original = target.Clone();
    Graphics graphics(target);
    graphics.RotateAbout(33, 20, 15);  // inversion works on device pixels, unturned
    graphics.InvertRectangle({5, 4, 10, 8});
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 5 && x < 15 && y >= 4 && y < 12;
            // The mask leaves the alpha byte alone: opaque pixels stay opaque and just red, green
            // and blue are flipped.
            std::uint32_t expected = inside ? (original.PixelAt(x, y) ^ 0x00FFFFFFu) : original.PixelAt(x, y);
            ASSERT_EQ(target.PixelAt(x, y), expected) << x << "," << y;
        }
    }
    graphics.InvertRectangle({5, 4, 10, 8});
    EXPECT_TRUE(fixtures::SamePixels(target, original));

    // Partly outside the picture: the inside part is inverted, nothing else happens.
    graphics.InvertRectangle({30, 25, 100, 100});
    EXPECT_EQ(target.PixelAt(39, 29), original.PixelAt(39, 29) ^ 0x00FFFFFFu);
    // The same call again undoes the one above. The two rectangles after it, one ending at -5 and
    // one of no width, must change nothing, so the whole picture equals the original again.
    graphics.InvertRectangle({30, 25, 100, 100});
    graphics.InvertRectangle({-10, -10, 5, 5});
    graphics.InvertRectangle({0, 0, 0, 5});
    EXPECT_TRUE(fixtures::SamePixels(target, original));
}

TEST(GraphicsInvertRectangle, TranslucentPixelsStayValidAndTwiceRestores) {
    // A fixed seed gives the same pixels on every run, with alphas of all sizes among them.
    std::mt19937 random(11);
    std::vector<std::uint32_t> raw(16 * 16);
    for (std::uint32_t& pixel : raw) pixel = random();
    Image target = fixtures::MakeImage(16, 16, [&raw](int x, int y) { return raw[y * 16 + x]; });
    platform::PixelBuffer before = target.Pixels();
    // Pixels() gives a view of the picture's own memory, so the bytes have to be copied before the
    // inversion changes them. The same view is used at the end to read the state after the second
    // inversion.
    std::vector<std::uint8_t> saved(before.data, before.data + before.stride * before.height);
    Graphics graphics(target);
    graphics.InvertRectangle({0, 0, 16, 16});
    platform::PixelBuffer after = target.Pixels();
    for (int y = 0; y < 16; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(after.data + y * after.stride);
        const auto* old = reinterpret_cast<const std::uint32_t*>(saved.data() + y * after.stride);
        for (int x = 0; x < 16; ++x) {
            std::uint32_t alpha = row[x] >> 24;
            ASSERT_EQ(alpha, old[x] >> 24);
            // No channel may exceed its alpha, the rule for premultiplied pixels. A plain NOT
            // would break it: with alpha 0x80 a channel of 0x30 would become 0xCF. Alpha less the
            // channel gives 0x50, which is valid and returns to 0x30 the second time.
            for (int shift : {0, 8, 16}) ASSERT_LE((row[x] >> shift) & 0xFF, alpha);
        }
    }
    graphics.InvertRectangle({0, 0, 16, 16});
    EXPECT_EQ(std::vector<std::uint8_t>(after.data, after.data + after.stride * after.height), saved);
}

TEST(GraphicsUnitMapping, UnitsLandOnTheirMappedPixelsAndPicturesAreReducedToThosePixels) {
    // Units are four pixels across and two down per pixel, counted from unit (20, 40).
    const imaging::UnitMapping mapping{.pixelsPerUnitX = 0.25, .pixelsPerUnitY = 0.5, .originX = 20, .originY = 40};
    Image target = Image::Blank(60, 50);
    Graphics graphics(target, mapping);
    ASSERT_TRUE(graphics.Valid());
    graphics.FillRectangle(0x0000FF, {20 + 40, 40 + 20, 80, 40});  // pixels (10, 10) to (30, 30)
    EXPECT_EQ(target.PixelAt(9, 15), 0u);
    EXPECT_EQ(target.PixelAt(10, 10), Red);
    EXPECT_EQ(target.PixelAt(29, 29), Red);
    EXPECT_EQ(target.PixelAt(30, 29), 0u);
    EXPECT_EQ(target.PixelAt(29, 30), 0u);

    // A 160 x 80 picture over 160 x 80 units covers 40 x 40 pixels: it draws as its copy
    // reduced to those pixels.
    Image picture = fixtures::MakeImage(160, 80);
    Image onPixels = Image::Blank(60, 50);
    // The expected picture is made without a mapping: reduced first, then drawn at its own size.
    // The mapped drawing has to reduce by 4 across and 2 down in one step and agree to within 2
    // per channel; sampling single pixels would differ more on detail.
    Graphics(onPixels).DrawImage(picture.Thumbnail(40, 40), {0, 0, 40, 40});
    graphics.DrawImage(picture, {20, 40, 160, 80});
    for (int y = 0; y < 40; y += 3) {
        for (int x = 0; x < 40; x += 3)
            ASSERT_LE(ChannelDistance(target.PixelAt(x, y), onPixels.PixelAt(x, y)), 2) << x << "," << y;
    }

    // Inversion takes its rectangle in units too.
    Image before = target.Clone();
    // (100 - 20) x 0.25 and (80 - 40) x 0.5 both give 20, and 8 x 4 units give 2 x 2 pixels. The
    // last two checks are on the first column and the first row beyond them.
    graphics.InvertRectangle({20 + 80, 40 + 40, 8, 4});  // pixels (20, 20) to (22, 22)
    EXPECT_EQ(target.PixelAt(20, 20), before.PixelAt(20, 20) ^ 0x00FFFFFFu);
    EXPECT_EQ(target.PixelAt(21, 21), before.PixelAt(21, 21) ^ 0x00FFFFFFu);
    EXPECT_EQ(target.PixelAt(22, 21), before.PixelAt(22, 21));
    EXPECT_EQ(target.PixelAt(21, 22), before.PixelAt(21, 22));
}

TEST(GraphicsOnNothing, IsInvalidAndDrawsNothing) {
    Image empty;
    // An empty picture has no pixels to draw on. Callers may go on drawing and measuring without
    // asking Valid() first: the calls return without effect, and a measured width is 0.
    Graphics graphics(empty);
    EXPECT_FALSE(graphics.Valid());
    graphics.FillRectangle(0x0000FF, {0, 0, 10, 10});
    graphics.InvertRectangle({0, 0, 10, 10});
    graphics.DrawString("text", CaptionFont(), {0, 0, 10, 10}, {}, 0);
    EXPECT_EQ(graphics.MeasureString("text", CaptionFont()).width, 0);
    // A page that does not come from a print job is treated like the empty picture.
    platform::PrinterPage noPage;
    EXPECT_FALSE(Graphics(noPage).Valid());
}

TEST(GraphicsText, CaptionOfCellHeight24MeasuresOneLine24High) {
    Image canvas = Image::Blank(10, 10);
    Graphics graphics(canvas);
    platform::SizeF size = graphics.MeasureString("Summer 2004", CaptionFont());
    // The cast drops the fraction, so a height of 23.99 would already fail here.
    EXPECT_EQ(static_cast<int>(size.height), 24);
    EXPECT_GT(size.width, 60);
    // No width limit: a long text stays one line.
    const std::string longText(200, 'x');
    EXPECT_EQ(static_cast<int>(graphics.MeasureString(longText, CaptionFont()).height), 24);
    EXPECT_EQ(graphics.MeasureString("", CaptionFont()).width, 0);
}

TEST(GraphicsText, DrawsInTheColourInsideTheLayout) {
    Image canvas = Filled(300, 60, 0xFFFFFF);
    Graphics graphics(canvas);
    graphics.SetTextHint(imaging::TextHint::AntiAlias);
    graphics.DrawString("Happy days", CaptionFont(), {20, 10, 280, 50}, {}, 0x0000FF);
    Ink ink = InkOf(canvas);  // red ink has no blue
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 20);
    // The first letter may start a few pixels into the layout because of its side bearing, but not
    // further.
    EXPECT_LE(ink.left, 24);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + 24);
    // Antialiased edges are mixed with the white ground, so most ink is not the exact colour. One
    // fully covered pixel is enough to show that the text colour was used unaltered; the search
    // stops there.
    bool pureRed = false;
    for (int y = ink.top; y < ink.bottom && !pureRed; ++y) {
        for (int x = ink.left; x < ink.right && !pureRed; ++x) pureRed = canvas.PixelAt(x, y) == Red;
    }
    EXPECT_TRUE(pureRed);
}

TEST(GraphicsText, MissingFaceStillDraws) {
    Image canvas = Filled(200, 40, 0xFFFFFF);
    Graphics graphics(canvas);
    graphics.DrawString("Fallback", CaptionFont("No Such Face Anywhere"), {0, 0, 200, 40}, {}, 0);
    EXPECT_TRUE(InkOf(canvas).Any());
}

TEST(GraphicsText, WrapsAtTheLayoutWidthAndIsCutAtItsBottom) {
    const std::string text = "one two three four five six seven eight nine ten";
    Image canvas = Filled(400, 200, 0xFFFFFF);
    Graphics graphics(canvas);
    // Room for one and a half lines of 24 pixels.
    graphics.DrawString(text, CaptionFont(), {10, 10, 120, 36}, {}, 0);
    Ink ink = InkOf(canvas);
    ASSERT_TRUE(ink.Any());
    // The layout runs from x 10 for 120 pixels, to 130. Its height of 36 leaves the second line,
    // at y 34 to 58, just its upper 12 pixels, down to y 46.
    EXPECT_LE(ink.right, 130);
    EXPECT_GT(ink.right, 90);   // the first line fills most of the width
    EXPECT_EQ(ink.bottom, 46);  // the second line reaches the bottom and is cut there

    // A word longer than the width is broken inside the word.
    Image narrow = Filled(400, 200, 0xFFFFFF);
    Graphics onNarrow(narrow);
    onNarrow.DrawString("Incomprehensibilities", CaptionFont(), {0, 0, 60, 200}, {}, 0);
    Ink broken = InkOf(narrow);
    EXPECT_LE(broken.right, 60);
    // One line would end by y 24. Ink below 40 shows that the rest of the word went on to further
    // lines instead of being lost at the right edge.
    EXPECT_GT(broken.bottom, 40);
}

TEST(GraphicsText, CentreAlignmentCentresEachLineInTheWidth) {
    imaging::StringFormat centred;
    centred.alignment = imaging::TextAlignment::Centre;
    Image near = Filled(400, 40, 0xFFFFFF);
    Image centre = Filled(400, 40, 0xFFFFFF);
    Graphics(near).DrawString("Mid", CaptionFont(), {50, 0, 300, 40}, {}, 0);
    Graphics(centre).DrawString("Mid", CaptionFont(), {50, 0, 300, 40}, centred, 0);
    Ink left = InkOf(near);
    Ink middle = InkOf(centre);
    ASSERT_TRUE(left.Any());
    ASSERT_TRUE(middle.Any());
    EXPECT_LE(left.left, 54);
    // The layout is 300 wide from x 50, so its middle is at 200. The side bearings of the first
    // and last letters differ, which moves the middle of the ink a little.
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 200, 3);
    EXPECT_NEAR(middle.right - middle.left, left.right - left.left, 1);  // a subpixel shift may widen the ink
}

TEST(GraphicsText, WindowsBytesAreDrawnAsTheirCharacters) {
    Image utf8 = Filled(200, 40, 0xFFFFFF);
    Image legacy = Filled(200, 40, 0xFFFFFF);
    Graphics(utf8).DrawString("Caf\xC3\xA9", CaptionFont(), {0, 0, 200, 40}, {}, 0);
    // The single byte E9 is not valid UTF-8, so the text is read as Windows-1252, where it is the
    // same e-acute. The two pictures must then be equal pixel for pixel.
    Graphics(legacy).DrawString("Caf\xE9", CaptionFont(), {0, 0, 200, 40}, {}, 0);
    EXPECT_TRUE(fixtures::SamePixels(utf8, legacy));
}

}  // namespace

namespace targets {

using platform::headless::HeadlessTest;

class GraphicsTargets : public HeadlessTest {};

TEST_F(GraphicsTargets, DrawsStraightIntoAWindowsBackingStore) {
    platform::RegisterWindowClass({"IMAGING_TEST", [](const platform::Message&) { return platform::Handling::Default; },
                                   platform::CursorKind::Arrow, platform::ColourWhite});
    platform::WindowId window = platform::CreateWindow(
        {"IMAGING_TEST", "imaging", platform::WindowStyle::Overlapped, platform::NoWindow, {0, 0, 60, 40}, true});
    ASSERT_NE(window, platform::NoWindow);
    // Lets the new window handle its waiting messages before the test draws, so that its white
    // background is not painted over the drawing afterwards.
    platform::headless::RunUntilIdle();
    {
        // The block ends the drawing before the pixels are read: graphics is destroyed first, then
        // the context it draws on.
        platform::DeviceContext context = platform::GetWindowContext(window);
        Graphics graphics(context);
        ASSERT_TRUE(graphics.Valid());
        graphics.FillRectangle(0x0000FF, {10, 10, 20, 10});
        // The red covers x 10 to 29 and y 10 to 19, the inversion x 25 to 34 and y 5 to 14. They
        // overlap just in part, so the reads below can check red, white, and each of them
        // inverted. ReadRgb gives red in the high byte and no alpha.
        graphics.InvertRectangle({25, 5, 10, 10});
    }
    using platform::headless::ReadRgb;
    EXPECT_EQ(ReadRgb(window, 12, 12), 0xFF0000u);
    EXPECT_EQ(ReadRgb(window, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(ReadRgb(window, 27, 7), 0x000000u);   // white inverted
    EXPECT_EQ(ReadRgb(window, 27, 12), 0x00FFFFu);  // red inverted
    EXPECT_EQ(ReadRgb(window, 28, 17), 0xFF0000u);  // red below the inverted part
    EXPECT_EQ(ReadRgb(window, 33, 12), 0x000000u);  // white beside the red, inverted
}

// Reads the PDF's first page back as pixels through pdftoppm; empty when it is not installed.
std::vector<std::uint32_t> Rasterize(const std::string& pdf, int dpi, int& width, int& height) {
    std::string prefix = pdf + "-page";
    // With -singlefile, pdftoppm writes one page and adds no page number, so the result is found
    // under the prefix plus ".ppm".
    std::string command = "pdftoppm -r " + std::to_string(dpi) + " -singlefile " + pdf + " " + prefix + " 2>/dev/null";
    // A run that fails gives an empty result too, as does a file that cannot be opened or has no
    // P6 header, so callers must check for empty before using width and height.
    if (std::system("command -v pdftoppm >/dev/null") != 0 || std::system(command.c_str()) != 0) return {};
    FILE* file = fopen((prefix + ".ppm").c_str(), "rb");
    if (file == nullptr) return {};
    int maximum = 0;
    if (fscanf(file, "P6 %d %d %d", &width, &height, &maximum) != 3) {
        fclose(file);
        return {};
    }
    // One whitespace byte parts the header from the pixels. Left unread, it would be taken for the
    // first red value and shift every channel after it by one.
    fgetc(file);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : pixels) {
        int r = fgetc(file);
        int g = fgetc(file);
        int b = fgetc(file);
        pixel = (r << 16) | (g << 8) | b;
    }
    fclose(file);
    return pixels;
}

TEST_F(GraphicsTargets, DrawsOnAPrinterPageInDevicePixelsWithinItsPrintableArea) {
    platform::PrintSettings settings;
    settings.present = true;
    settings.serialized = "headless printer";
    bool valid = false;
    platform::Result<void> printed = platform::PrintOnePage(
        settings, platform::PageOrientation::Portrait, "imaging", [&](platform::PrinterPage& page) {
            Graphics graphics(page);
            valid = graphics.Valid();
            // From here on coordinates are printer pixels, 600 to the inch, counted from the
            // corner of the printable area. Set it before the clip and the drawing, whose numbers
            // depend on it.
            graphics.SetPageUnitPixels();
            // One inch of red from the printable area's corner, at the printer's 600 dpi.
            graphics.SetClip({0, 0, 600, 600});
            graphics.FillRectangle(0x0000FF, {-600, -600, 6000, 6000});
            // Resetting our clip keeps the printer's: the page outside the margins stays white.
            graphics.ResetClip();
            // The picture starts 150 pixels, a quarter of an inch, left of the printable area,
            // which is the paper's own edge. It reaches from 0 to 2 inches across the paper and
            // from 2.25 to 3.25 down, and the printer's clip must cut its first quarter inch.
            graphics.DrawImage(fixtures::SolidImage(8, 8, Blue), {-150, 1200, 1200, 600});
            // A caption 0.4 inch high, five inches down.
            graphics.DrawString("Printed caption", CaptionFont("Arial", 240), {0, 3000, 3000, 240}, {},
                                platform::ColourBlack);
        });
    ASSERT_TRUE(printed.Ok()) << printed.ErrorMessage();
    EXPECT_TRUE(valid);

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> page = Rasterize(TestFolder() + "/printed.pdf", 20, width, height);
    // Printing itself has been checked by now, so a machine without the tool skips just the look
    // at the pixels.
    if (page.empty()) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(width, 170);  // 8.5 inches at 20 dpi
    // Inches are counted from the paper's corner here, so each position drawn above moves by the
    // 0.25 inch margin: the red inch lies from 0.25 to 1.25. At 20 dpi, 0.6 inch is pixel 12.
    auto at = [&](double xInches, double yInches) {
        return page[static_cast<int>(yInches * 20) * width + static_cast<int>(xInches * 20)];
    };
    EXPECT_EQ(at(0.6, 0.6), 0xFF0000u);  // inside the inch from the margin at 0.25
    EXPECT_EQ(at(1.5, 0.6), 0xFFFFFFu);  // beyond our clip
    EXPECT_EQ(at(0.1, 2.6), 0xFFFFFFu);  // left of the printable area: the picture is cut there
    EXPECT_EQ(at(0.6, 2.6), 0x0000FFu);
    int inked = 0;
    // The steps of 0.05 inch are one pixel at 20 dpi. The caption's line lies 5.25 to 5.65 inches
    // down the paper, inside the band counted here, and the row at 5.75 is just below it.
    for (double y = 5.0; y < 6.0; y += 0.05) {
        for (double x = 0.25; x < 4; x += 0.05) inked += (at(x, y) & 0xFF) < 128 ? 1 : 0;
    }
    EXPECT_GT(inked, 20);
    for (double x = 0.25; x < 4; x += 0.05) EXPECT_GT(at(x, 5.75) & 0xFF, 200u) << x;  // below the caption
}

// The images of a PDF as pdfimages lists them: "width height encoding" each; empty when
// pdfimages is not installed.
std::vector<std::string> PdfImages(const std::string& pdf) {
    std::vector<std::string> images;
    FILE* list = popen(("pdfimages -list '" + pdf + "' 2>/dev/null").c_str(), "r");
    if (list == nullptr) return images;
    char line[512];
    int number = 0;
    while (std::fgets(line, sizeof line, list) != nullptr) {
        char type[32], encoding[32];
        int page = 0, width = 0, height = 0;
        // Starred fields are read but not stored or counted, so a full row gives 6. The heading
        // and the ruled line under it fail at the first number and are left out. The limit of 31
        // characters leaves room for the terminator in the 32-byte arrays.
        if (std::sscanf(line, "%d %d %31s %d %d %*s %*d %*d %31s", &page, &number, type, &width, &height, encoding) ==
            6)
            images.push_back(std::to_string(width) + " " + std::to_string(height) + " " + encoding);
    }
    pclose(list);
    return images;
}

TEST_F(GraphicsTargets, APageHoldsAPictureByItsJpegCodingStraightOrTurned) {
    Image coded = fixtures::MakeImage(200, 100);
    // Two of the pictures carry a JPEG coding and the third does not, so the list read back shows
    // both that the coding is used and that it is not made up for a picture without one.
    ASSERT_TRUE(imaging::KeepJpegCoding(coded, 90).Ok());
    Image turnedCoded = fixtures::MakeImage(120, 90);
    ASSERT_TRUE(imaging::KeepJpegCoding(turnedCoded, 90).Ok());
    Image plain = fixtures::MakeImage(80, 60);
    platform::PrintSettings settings;
    settings.present = true;
    platform::Result<void> printed = platform::PrintOnePage(settings, platform::PageOrientation::Portrait, "imaging",
                                                            [&](platform::PrinterPage& page) {
                                                                Graphics graphics(page);
                                                                // The picture is drawn ten times its size, yet the
                                                                // PDF must list it as 200 x 100: its coding goes in
                                                                // as it is and the page scales it, with no
                                                                // resampling to printer pixels.
                                                                graphics.DrawImage(coded, {0, 0, 2000, 1000});
                                                                graphics.RotateAbout(7, 1200, 2500);
                                                                // Turned pictures must take the same way as upright
                                                                // ones. Had the turn been drawn into pixels first,
                                                                // the list would not show 120 x 90 with the jpeg
                                                                // encoding.
                                                                graphics.DrawImage(turnedCoded, {600, 2000, 1200, 900});
                                                                graphics.ResetTransform();
                                                                graphics.DrawImage(plain, {0, 4000, 800, 600});
                                                            });
    ASSERT_TRUE(printed.Ok()) << printed.ErrorMessage();
    if (std::system("command -v pdfimages >/dev/null") != 0) GTEST_SKIP() << "pdfimages is not installed";
    // The rows are compared in the order of drawing. "jpeg" marks a picture stored by its JPEG
    // coding, "image" one stored as ordinary pixels.
    EXPECT_EQ(PdfImages(TestFolder() + "/printed.pdf"),
              (std::vector<std::string>{"200 100 jpeg", "120 90 jpeg", "80 60 image"}));
}

}  // namespace targets
