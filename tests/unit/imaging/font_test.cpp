// Fonts from logical-font records: face resolution with fallback, cell and em heights,
// weight and italic, the face name field, and text bytes as the drawing code takes them.
#include "imaging/font.h"

#include <gtest/gtest.h>

#include "imaging/graphics.h"
#include "imaging/image.h"

namespace {

using imaging::Font;
using imaging::LogFontA;

LogFontA Record(const std::string& face, std::int32_t height, std::int32_t weight = 400, bool italic = false) {
    LogFontA record;
    record.lfHeight = height;
    record.lfWeight = weight;
    record.lfItalic = italic ? 1 : 0;
    imaging::SetFaceName(record, face);
    return record;
}

platform::SizeF Measure(const std::string& text, const LogFontA& record) {
    imaging::Image canvas = imaging::Image::Blank(16, 16);
    imaging::Graphics graphics(canvas);
    return graphics.MeasureString(text, Font::FromLogFont(record));
}

TEST(FontFromLogFont, FacesResolveThroughFontconfig) {
    struct Case {
        const char* face;
        const char* resolved;
    };
    for (Case c : {Case{"Arial", "Liberation Sans"}, Case{"Times New Roman", "Liberation Serif"},
                   Case{"DejaVu Sans", "DejaVu Sans"}}) {
        Font font = Font::FromLogFont(Record(c.face, 24));
        ASSERT_TRUE(font.Valid());
        EXPECT_EQ(font.ResolvedFamily(), c.resolved) << c.face;
    }
    // A face that is not installed still gives a font that draws.
    Font missing = Font::FromLogFont(Record("Quillory Missing Face", 24));
    ASSERT_TRUE(missing.Valid());
    EXPECT_FALSE(missing.ResolvedFamily().empty());
    EXPECT_NE(missing.ResolvedFamily(), "Quillory Missing Face");
    EXPECT_GT(Measure("Caption", Record("Quillory Missing Face", 24)).width, 10);
    EXPECT_FALSE(Font().Valid());
}

TEST(FontFromLogFont, PositiveHeightIsTheCellHeightOfOneLine) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "Quillory Missing Face"}) {
        for (int cell : {13, 16, 24, 37, 100}) {
            platform::SizeF one = Measure("Caption", Record(face, cell));
            // Callers truncate: the height must not fall short by a fraction of a pixel.
            EXPECT_EQ(static_cast<int>(one.height), cell) << face << " " << cell << ": " << one.height;
            EXPECT_LT(one.height, cell + 0.01) << face << " " << cell;
            platform::SizeF two = Measure("Caption\nsecond line", Record(face, cell));
            EXPECT_NEAR(two.height, 2 * cell, 0.01) << face << " " << cell;
        }
    }
}

TEST(FontFromLogFont, NegativeHeightIsTheEmHeight) {
    // Liberation Sans: unitsPerEm 2048, winAscent + winDescent 2288, so a 20 pixel em has a
    // 22.34 pixel line.
    EXPECT_NEAR(Measure("Caption", Record("Arial", -20)).height, 20.0 * 2288 / 2048, 0.02);
    EXPECT_NEAR(Measure("Caption", Record("Arial", -40)).height, 40.0 * 2288 / 2048, 0.02);
    // No height asks for a default size; it is still a usable font.
    EXPECT_GT(Measure("Caption", Record("Arial", 0)).height, 8);
}

TEST(FontFromLogFont, WeightAndItalicAreHonoured) {
    const std::string text = "Caption text";
    float regular = Measure(text, Record("Arial", 24)).width;
    EXPECT_GT(Measure(text, Record("Arial", 24, 700)).width, regular + 2);

    auto ink = [](const LogFontA& record) {
        imaging::Image canvas = imaging::Image::Blank(200, 40);
        imaging::Graphics graphics(canvas);
        graphics.DrawString("Illl", Font::FromLogFont(record), {0, 0, 200, 40}, {}, platform::ColourBlack);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) pixels.push_back(canvas.PixelAt(x, y));
        }
        return pixels;
    };
    EXPECT_NE(ink(Record("Arial", 24, 400, true)), ink(Record("Arial", 24)));
}

TEST(FaceName, IsCutAtThirtyOneBytesOnACharacterBoundary) {
    LogFontA record;
    imaging::SetFaceName(record, "Arial");
    EXPECT_EQ(imaging::FaceName(record), "Arial");

    const std::string thirty(30, 'a');
    imaging::SetFaceName(record, thirty + "\xC3\xA9");  // the two-byte e-acute would end at byte 32
    EXPECT_EQ(imaging::FaceName(record), thirty);
    EXPECT_EQ(record.lfFaceName[30], '\0');
    EXPECT_EQ(record.lfFaceName[31], '\0');

    imaging::SetFaceName(record, std::string(40, 'b'));
    EXPECT_EQ(imaging::FaceName(record), std::string(31, 'b'));
    EXPECT_EQ(record.lfFaceName[31], '\0');

    imaging::SetFaceName(record, "x");
    EXPECT_EQ(imaging::FaceName(record), "x");  // the earlier, longer name is cleared
    for (int i = 1; i < 32; ++i) EXPECT_EQ(record.lfFaceName[i], '\0');
}

TEST(DisplayText, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        // clang-format off
        {"Happy birthday", "Happy birthday"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // already UTF-8
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80 5", "\xE2\x82\xAC 5"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // unassigned bytes become the C1 controls
        {"Gr\xFC\xDF", "Gr\xC3\xBC\xC3\x9F"},
        {"\xC3", "\xC3\x83"},  // a lone lead byte is not UTF-8
        {std::string("ends\0here", 9), "ends"},
        {"", ""},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(imaging::DisplayText(c.bytes), c.text) << c.bytes;
}

}  // namespace
