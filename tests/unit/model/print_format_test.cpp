/*
 * Checks the print format table and the lookups over it: by integer code, by format value and by a
 * point on the button strip. Most tests walk the list of integer codes, fetch each row through
 * FormatInfo and compare its fields with one another or with literal values. The button and
 * ordering tests instead walk the program's own order lists and read rows through FormatRow. The
 * tests only read constant data, so they share no state and can run in any order.
 */
#include "model/print_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace model {
namespace {

// Written out by hand so that the table is checked against an independent list. The order tests
// also compare sets with it.
constexpr int AllCodes[] = {1, 4, 8, 16, 32, 64, 128, 256};

TEST(PrintFormatTest, EveryCodeHasItsOwnRowAndNothingElseHasOne) {
    std::set<std::size_t> slots;
    for (int code : AllCodes) {
        const PrintFormatInfo* info = FormatInfo(code);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(CodeOf(info->code), code);
        // Comparing addresses shows that both lookups return the same row, where equal contents
        // could come from a copy.
        EXPECT_EQ(&FormatRow(info->code), info);
        slots.insert(info->slot);
    }
    // Distinct slots equal in number to the count, with the largest below it, must be exactly 0 to
    // PrintFormatCount - 1, so slots can index an array of that size without gaps.
    EXPECT_EQ(slots.size(), PrintFormatCount);
    EXPECT_LT(*slots.rbegin(), PrintFormatCount);

    // 5 and 17 are sums of valid codes (1 + 4, 1 + 16), so a lookup that tested bits instead of
    // equality would fail here.
    for (int code : {0, 2, 3, 5, 17, 512, -16, 0x7FFFFFFF}) EXPECT_EQ(FormatInfo(code), nullptr) << code;
}

// Cross-checks the rows against what follows from the printed size: 100 pixels per inch for
// standard output, three times that for high resolution, the canvas keeping the orientation.
TEST(PrintFormatTest, RowsAgreeWithTheirPrintedSize) {
    for (int code : AllCodes) {
        const PrintFormatInfo& info = *FormatInfo(code);
        SCOPED_TRACE(code);
        // Rounding to nearest keeps a product just below a whole number from losing a pixel in the
        // cast.
        EXPECT_EQ(info.outputWidth, static_cast<int>(std::lround(info.printedWidth * 100)));
        EXPECT_EQ(info.outputHeight, static_cast<int>(std::lround(info.printedHeight * 100)));
        EXPECT_EQ(info.highResWidth, 3 * info.outputWidth);
        EXPECT_EQ(info.highResHeight, 3 * info.outputHeight);
        EXPECT_NEAR(info.highResScale, 3 * info.outputScale, 1e-9);
        // The scale is the width ratio to two decimals, but as its own constant.
        EXPECT_NEAR(info.outputScale, static_cast<double>(info.outputWidth) / info.canvasRect.width, 0.01);
        EXPECT_EQ(info.isLandscape, info.printedWidth > info.printedHeight);
        EXPECT_EQ(info.isLandscape, info.canvasRect.width > info.canvasRect.height);
    }
    EXPECT_EQ(FormatRow(PrintFormat::Format4x6).outputScale, 1.49);
    EXPECT_EQ(FormatRow(PrintFormat::Format8_5x11).outputScale, 2.68);
}

// The caption height factors (scale - 0.1) + k, as the renderer's tuning table lists them.
TEST(PrintFormatTest, CaptionCorrectionsGiveTheTunedHeightFactors) {
    struct Case {
        int code;
        double standardFactor;
        double highResFactor;
    };
    const Case cases[] = {
        {1, 2.49, 7.29},  {4, 1.98, 5.86},  {8, 1.51, 4.36},   {16, 1.15, 3.61},
        {32, 1.75, 5.11}, {64, 1.44, 4.18}, {128, 2.72, 7.92}, {256, 2.08, 6.28},
    };
    for (const Case& c : cases) {
        const PrintFormatInfo& info = *FormatInfo(c.code);
        // For the 1.51 row, a scale of 1.49 gives 1.39 + k, so its correction must be 0.12. The
        // tolerance absorbs binary rounding of these decimals.
        EXPECT_NEAR((info.outputScale - 0.1) + info.captionCorrection, c.standardFactor, 1e-9) << c.code;
        EXPECT_NEAR((info.highResScale - 0.1) + info.highResCaptionCorrection, c.highResFactor, 1e-9) << c.code;
    }
    // A 20-pixel caption in 4x6 becomes trunc(20 x 1.51) = 30 pixels in the standard output.
    const PrintFormatInfo& fourBySix = FormatRow(PrintFormat::Format4x6);
    EXPECT_EQ(static_cast<int>(20 * ((fourBySix.outputScale - 0.1) + fourBySix.captionCorrection)), 30);
}

TEST(PrintFormatTest, SixByFourOutputMapsCanvasPixelsByItsFactor) {
    const PrintFormatInfo& info = FormatRow(PrintFormat::Format6x4);
    EXPECT_EQ(info.outputWidth, 600);
    EXPECT_EQ(info.outputHeight, 400);
    EXPECT_EQ(static_cast<int>(std::trunc(10 * info.outputScale)), 12);
    // Together with the line above this holds the factor from 1.2 to just under 1.25, since 20
    // times it must stay below 25.
    EXPECT_EQ(static_cast<int>(std::trunc(20 * info.outputScale)), 24);
}

TEST(PrintFormatTest, FormatsSharingArtFolderDifferInCanvas) {
    const PrintFormatInfo& fourBySix = FormatRow(PrintFormat::Format4x6);
    const PrintFormatInfo& fiveBySeven = FormatRow(PrintFormat::Format5x7);
    EXPECT_EQ(fourBySix.artFolder, "4X6");
    EXPECT_EQ(fiveBySeven.artFolder, "4X6");
    // Both canvases have the same top and height and are centred on x = 390: 256 + 268 / 2 and 247
    // + 286 / 2.
    EXPECT_EQ(fourBySix.canvasRect, (platform::Rect{256, 82, 268, 400}));
    EXPECT_EQ(fiveBySeven.canvasRect, (platform::Rect{247, 82, 286, 400}));

    // Four art folders for eight formats, each used by one portrait-or-landscape pair.
    std::multiset<std::string> folders;
    // A multiset keeps duplicates, so count gives the number of formats using a folder. Four
    // folders at two each account for all eight codes.
    for (int code : AllCodes) folders.insert(std::string(FormatInfo(code)->artFolder));
    for (const char* folder : {"8X10", "10X8", "4X6", "6X4"}) EXPECT_EQ(folders.count(folder), 2u) << folder;
}

TEST(PrintFormatTest, FormatButtonRangesAreGaplessAndExcludeTheirEdges) {
    // Left to right, each range ends where the next begins, from 196 to 800.
    int expectedLeft = 196;
    for (PrintFormat format : ButtonOrder) {
        const PrintFormatInfo& info = FormatRow(format);
        EXPECT_EQ(info.buttonLeft, expectedLeft) << CodeOf(format);
        EXPECT_LT(info.buttonLeft, info.buttonRight);
        expectedLeft = info.buttonRight;
    }
    EXPECT_EQ(expectedLeft, 800);

    // Neighbouring ranges share an edge, which the set stores once. A click on a shared edge
    // belongs to neither button.
    std::set<int> edges;
    for (PrintFormat format : ButtonOrder) edges.insert({FormatRow(format).buttonLeft, FormatRow(format).buttonRight});
    for (int x = 190; x <= 805; ++x) {
        const PrintFormatInfo* hit = FormatButtonAt({x, 35});
        if (x <= 196 || x >= 800 || edges.count(x) != 0) {
            EXPECT_EQ(hit, nullptr) << x;
        } else {
            ASSERT_NE(hit, nullptr) << x;
            EXPECT_TRUE(hit->buttonLeft < x && x < hit->buttonRight) << x;
        }
    }
    EXPECT_EQ(FormatButtonAt({272, 35}), nullptr);  // between 8.5x11 and 11x8.5
    // With the three checks below, this fixes the vertical range as strictly between 18 and 52.
    EXPECT_EQ(FormatButtonAt({230, 18}), nullptr);
    EXPECT_EQ(FormatButtonAt({230, 52}), nullptr);
    EXPECT_EQ(FormatButtonAt({230, 19})->code, PrintFormat::Format8_5x11);
    EXPECT_EQ(FormatButtonAt({799, 51})->code, PrintFormat::Format6x4);
}

TEST(PrintFormatTest, ButtonImagesNameTheirFormat) {
    EXPECT_EQ(FormatRow(PrintFormat::Format8_5x11).buttonImage, "8_5x11.png");
    EXPECT_EQ(FormatRow(PrintFormat::Format8_5x11).buttonSelectedImage, "8_5x11_over.png");
    for (int code : AllCodes) {
        const PrintFormatInfo& info = *FormatInfo(code);
        std::string over(info.buttonImage);
        // Inserts before the four characters of ".png", so "8_5x11.png" becomes "8_5x11_over.png".
        // A name shorter than four characters would wrap the unsigned position and make insert
        // throw.
        over.insert(over.size() - 4, "_over");
        EXPECT_EQ(info.buttonSelectedImage, over) << code;
    }
}

TEST(PrintFormatTest, FrameOrdersVisitEveryFormatOnce) {
    std::vector<std::string> loadingFolders;
    for (PrintFormat format : FrameLoadingOrder) loadingFolders.emplace_back(FormatRow(format).artFolder);
    // Two formats share each folder, so this sequence cannot tell which of a pair loads first.
    EXPECT_EQ(loadingFolders, (std::vector<std::string>{"10X8", "8X10", "10X8", "8X10", "6X4", "4X6", "6X4", "4X6"}));

    std::vector<int> stepping;
    for (PrintFormat format : FrameSteppingOrder) stepping.push_back(CodeOf(format));
    EXPECT_EQ(stepping, (std::vector<int>{256, 128, 4, 1, 32, 64, 8, 16}));

    for (const FormatOrder& order : {ButtonOrder, FrameLoadingOrder, FrameSteppingOrder}) {
        std::set<int> codes;
        for (PrintFormat format : order) codes.insert(CodeOf(format));
        // The set drops repeats, so equality alone proves only that no format is missing. The
        // loading and stepping lists were compared above with eight entries, which leaves them no
        // room for a repeat.
        EXPECT_EQ(codes, (std::set<int>(std::begin(AllCodes), std::end(AllCodes))));
    }
}

}  // namespace
}  // namespace model
