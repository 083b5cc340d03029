// Reading the frame index ahead, and the rows an opening leaves to follow: what is read ahead
// is the first page of each group's complete index, handed over once and only while its file
// is unchanged; an opening shows the index as it is then, whatever was read before; rows past
// the first page arrive for whoever asks for them, and never into another group's opening.
#include "catalogue/thumbnail_readahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "unit/catalogue/catalogue_fixture.h"

namespace {

using cataloguetest::Frame;
namespace fs = std::filesystem;

std::uint32_t ColourOf(int frame) { return 0x101010u + 0x0B0703u * static_cast<std::uint32_t>(frame); }

// "F10.png", "F11.png", ...: names that keep their order in the frame list and in TAGS.
std::vector<Frame> Frames(int count, std::uint32_t base = 0) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back({"F" + std::to_string(10 + i) + ".png", base + ColourOf(i)});
    return frames;
}

class ThumbnailReadAheadTest : public cataloguetest::CatalogueTest {
protected:
    void TearDown() override {
        catalogue::StopReadingAhead();
        CatalogueTest::TearDown();
    }

    // The group's pack and its index, built as the packing tool builds it.
    void InstallGroup(const std::string& group, const std::vector<Frame>& frames) {
        cataloguetest::WritePack(install / "6X4" / group / "frame.pak", frames);
        ASSERT_TRUE(catalogue::RebuildFrameIndex(group, {}).Ok());
    }
    fs::path IndexFile(const std::string& group, int frame) const {
        return install / "6X4" / group / "TAGS" / ("F" + std::to_string(10 + frame) + ".qy0");
    }
    // Stored again as the index stores a file: written beside it and renamed over it.
    static void StoreAgain(const fs::path& file, std::uint32_t rgb) {
        const fs::path written = file.string() + ".new";
        cataloguetest::WriteFile(written, cataloguetest::Encoded(cataloguetest::FrameArt(192, 128, rgb), "image/png"));
        fs::rename(written, file);
    }
    static std::uint32_t ShownColour(const imaging::Image& thumbnail) {
        return thumbnail.Empty() ? 0 : thumbnail.PixelAt(5, 5) & 0xFFFFFF;
    }
};

TEST_F(ThumbnailReadAheadTest, TheFirstPageOfEachCompleteIndexIsReadAheadAndHandedOverOnceWhileUnchanged) {
    InstallGroup("Woods", Frames(8));
    InstallGroup("Metal", Frames(2, 0x400000));
    cataloguetest::WritePack(install / "6X4" / "Fresh" / "frame.pak", Frames(3));  // no index yet

    catalogue::ReadThumbnailsAhead({"Woods", "Metal", "Fresh"}, 6);
    catalogue::FinishReadingAhead();

    for (int frame = 0; frame < 8; ++frame) {
        std::optional<imaging::Image> read = catalogue::TakeThumbnailReadAhead(IndexFile("Woods", frame).string());
        ASSERT_EQ(read.has_value(), frame < 6) << frame;
        if (read) {
            EXPECT_EQ(ShownColour(*read), ColourOf(frame)) << frame;
        }
    }
    EXPECT_FALSE(catalogue::TakeThumbnailReadAhead(IndexFile("Woods", 0).string())) << "handed over once";
    EXPECT_TRUE(catalogue::TakeThumbnailReadAhead(IndexFile("Metal", 1).string()));
    EXPECT_FALSE(fs::exists(install / "6X4" / "Fresh" / "TAGS"));

    // Asked again, what was handed over is read again; a file stored again since is not handed.
    catalogue::ReadThumbnailsAhead({"Woods", "Metal", "Fresh"}, 6);
    catalogue::FinishReadingAhead();
    StoreAgain(IndexFile("Woods", 0), 0x00FF00);
    fs::remove(IndexFile("Woods", 1));
    EXPECT_FALSE(catalogue::TakeThumbnailReadAhead(IndexFile("Woods", 0).string()));
    EXPECT_FALSE(catalogue::TakeThumbnailReadAhead(IndexFile("Woods", 1).string()));
    EXPECT_TRUE(catalogue::TakeThumbnailReadAhead(IndexFile("Woods", 2).string()));

    // A reading again replaces what it kept of a file stored again since.
    StoreAgain(IndexFile("Woods", 4), 0x0000FF);
    catalogue::ReadThumbnailsAhead({"Woods", "Metal", "Fresh"}, 6);
    catalogue::FinishReadingAhead();
    std::optional<imaging::Image> replaced = catalogue::TakeThumbnailReadAhead(IndexFile("Woods", 4).string());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(ShownColour(*replaced), 0x0000FFu);

    // Groups no longer shown are forgotten.
    catalogue::ReadThumbnailsAhead({"Woods"}, 6);
    catalogue::FinishReadingAhead();
    EXPECT_FALSE(catalogue::TakeThumbnailReadAhead(IndexFile("Metal", 0).string()));
}

TEST_F(ThumbnailReadAheadTest, AnOpeningShowsTheIndexAsItIsNowWhateverWasReadAhead) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<std::uint32_t> shown;  // rows 0 to 7; 0: no thumbnail
    };
    std::vector<std::uint32_t> original;
    for (int frame = 0; frame < 8; ++frame) original.push_back(ColourOf(frame));
    std::vector<std::uint32_t> oneStoredAgain = original, oneRemoved = original, rebuilt;
    oneStoredAgain[1] = 0x00FF00;
    oneRemoved[3] = 0;
    for (int frame = 0; frame < 8; ++frame) rebuilt.push_back(0x200000 + ColourOf(frame));
    const Case cases[] = {
        {"nothing", [] {}, original},
        {"a thumbnail stored again", [&] { StoreAgain(IndexFile("Woods", 1), 0x00FF00); }, oneStoredAgain},
        {"a thumbnail removed", [&] { fs::remove(IndexFile("Woods", 3)); }, oneRemoved},
        {"the pack replaced and its index rebuilt", [&] { InstallGroup("Woods", Frames(8, 0x200000)); }, rebuilt},
    };
    for (const Case& c : cases) {
        InstallGroup("Woods", Frames(8));
        catalogue::ReadThumbnailsAhead({"Woods"}, 6);
        catalogue::FinishReadingAhead();
        c.apply();

        catalogue::OpenFrameGroup("6X4", "Woods");

        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(ShownColour(catalogue::FrameThumbnail(row)), c.shown[static_cast<std::size_t>(row)])
                << c.change << ", row " << row;
        }
    }

    // A click that comes while the reading runs gets the same thumbnails.
    InstallGroup("Woods", Frames(8));
    catalogue::ReadThumbnailsAhead({"Woods"}, 6);
    catalogue::OpenFrameGroup("6X4", "Woods");
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(ShownColour(catalogue::FrameThumbnails().rows[static_cast<std::size_t>(row)]), ColourOf(row))
            << "at once, row " << row;
    }
}

TEST_F(ThumbnailReadAheadTest, RowsPastTheFirstPageFollowTheOpeningIntoItsOwnTableOnly) {
    InstallGroup("Woods", Frames(14));
    InstallGroup("Metal", Frames(2, 0x400000));

    catalogue::OpenFrameGroup("6X4", "Woods");
    EXPECT_EQ(ShownColour(catalogue::FrameThumbnail(9)), ColourOf(9));
    EXPECT_EQ(ShownColour(catalogue::FrameThumbnail(7)), ColourOf(7));
    for (int row = 0; row < 14; ++row) {
        EXPECT_EQ(ShownColour(catalogue::FrameThumbnails().rows[static_cast<std::size_t>(row)]), ColourOf(row)) << row;
    }

    // Another group opened before the rows past the first page were asked for: none of them
    // lands in its table.
    catalogue::OpenFrameGroup("6X4", "Woods");
    catalogue::OpenFrameGroup("6X4", "Metal");
    for (int row = 0; row < 14; ++row) {
        EXPECT_EQ(ShownColour(catalogue::FrameThumbnails().rows[static_cast<std::size_t>(row)]),
                  row < 2 ? 0x400000 + ColourOf(row) : 0u)
            << row;
    }
}

}  // namespace
