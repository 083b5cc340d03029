// Frame groups and the frame index on the headless backend, over small frame libraries built
// in each test's install folder: the group listing, the index built on the first opening
// (progress reported, busy cursor, one file per frame) and only loaded afterwards, the frame
// list's order and limits, index names kept inside TAGS, full-size art one column narrower,
// and the parallel build giving the files of a one-by-one build.
#include "catalogue/frame_groups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "unit/catalogue/catalogue_fixture.h"
#include "unit/imaging/picture_fixtures.h"

namespace {

namespace headless = platform::headless;
using cataloguetest::FilesIn;
using cataloguetest::Frame;
using cataloguetest::ReadBytes;
using ziptest::Bytes;
namespace fs = std::filesystem;

class FrameGroupsTest : public cataloguetest::CatalogueTest {
protected:
    void WriteGroup(const std::string& group, const std::vector<Frame>& frames) {
        cataloguetest::WritePack(install / "6X4" / group / "frame.pak", frames);
    }
    fs::path Tags(const std::string& group) const { return install / "6X4" / group / "TAGS"; }

    // Hidden names too: what a build leaves beside TAGS.
    static std::vector<std::string> AllNamesIn(const fs::path& folder) {
        std::vector<std::string> names = platform::ListFolder(folder.string()).value_or(std::vector<std::string>{});
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::map<std::string, Bytes> Contents(const fs::path& folder) {
        std::map<std::string, Bytes> contents;
        for (const std::string& name : AllNamesIn(folder)) contents[name] = ReadBytes(folder / name);
        return contents;
    }

    std::vector<std::string> FrameList() const {
        std::vector<std::string> names;
        const archive::EntryNameTable& list = archive::EntryNameList();
        for (int row = 0; row < list.count; ++row) names.push_back(list.Row(row));
        return names;
    }
};

TEST_F(FrameGroupsTest, FirstOpeningBuildsTheIndexAndReportsItLaterOpeningsOnlyLoadIt) {
    WriteGroup("Woods", {{"birch.png", 0x30A050}, {"Ash.png", 0x2040C0}, {"cedar.png", 0xC04020}});
    cataloguetest::WriteFile(install / "GameArt" / "Wait3D.ani", cataloguetest::AnimatedCursorFile());
    std::vector<std::pair<int, int>> reported;  // (-1, total) for the start, then (done, total)
    catalogue::IndexBuildReport report;
    report.started = [&](int total) { reported.emplace_back(-1, total); };
    report.progress = [&](int done, int total) { reported.emplace_back(done, total); };

    catalogue::OpenFrameGroup("6X4", "Woods", report);

    EXPECT_EQ(FrameList(), (std::vector<std::string>{"Ash.png", "birch.png", "cedar.png"}));
    EXPECT_EQ(FilesIn(Tags("Woods")), (std::vector<std::string>{"Ash.qy0", "birch.qy0", "cedar.qy0"}));
    for (const char* file : {"Ash.qy0", "birch.qy0", "cedar.qy0"}) {
        platform::Result<imaging::Image> thumbnail = imaging::Image::DecodeFile((Tags("Woods") / file).string());
        ASSERT_TRUE(thumbnail) << file;
        EXPECT_EQ(thumbnail.Value().Width(), 192);
        EXPECT_EQ(thumbnail.Value().Height(), 128);
    }
    // Ash is row 0: its thumbnail shows its own colour in the border.
    EXPECT_EQ(catalogue::FrameThumbnails().rows[0].PixelAt(5, 5) & 0xFFFFFF, 0x2040C0u);
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);

    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{-1, 3}, {1, 3}, {2, 3}, {3, 3}}));
    // The busy cursor from the art folder, then the cursor it replaced.
    ASSERT_EQ(headless::CursorOverrides().size(), 2u);
    EXPECT_EQ(fs::path(headless::AnimatedCursorFile(headless::CursorOverrides()[0])).filename(), "Wait3D.ani");
    EXPECT_EQ(headless::CursorOverrides()[1], 0);

    // A thumbnail file changed behind the program's back is what the next opening shows:
    // it loads the files and writes none.
    const Bytes replaced = cataloguetest::Encoded(cataloguetest::FrameArt(192, 128, 0x101010), "image/png");
    cataloguetest::WriteFile(Tags("Woods") / "Ash.qy0", replaced);
    const Bytes birch = ReadBytes(Tags("Woods") / "birch.qy0");
    reported.clear();

    catalogue::OpenFrameGroup("6X4", "Woods", report);

    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(ReadBytes(Tags("Woods") / "Ash.qy0"), replaced);
    EXPECT_EQ(ReadBytes(Tags("Woods") / "birch.qy0"), birch);
    EXPECT_EQ(FilesIn(Tags("Woods")).size(), 3u);
    EXPECT_EQ(catalogue::FrameThumbnails().rows[0].PixelAt(5, 5) & 0xFFFFFF, 0x101010u);
    EXPECT_FALSE(catalogue::FrameThumbnails().rows[2].Empty());
}

TEST_F(FrameGroupsTest, OnlyAMissingIndexFolderIsRebuilt) {
    WriteGroup("Metal", {{"Brass.png"}, {"Steel.png"}});
    catalogue::OpenFrameGroup("6X4", "Metal");
    ASSERT_EQ(FilesIn(Tags("Metal")).size(), 2u);

    for (const std::string& file : FilesIn(Tags("Metal"))) fs::remove(Tags("Metal") / file);
    catalogue::OpenFrameGroup("6X4", "Metal");
    EXPECT_TRUE(FilesIn(Tags("Metal")).empty());
    EXPECT_EQ(archive::EntryNameList().count, 2);
    EXPECT_TRUE(catalogue::FrameThumbnails().rows[0].Empty());
    EXPECT_TRUE(catalogue::FrameThumbnails().rows[1].Empty());

    fs::remove_all(Tags("Metal"));
    catalogue::OpenFrameGroup("6X4", "Metal");
    EXPECT_EQ(FilesIn(Tags("Metal")), (std::vector<std::string>{"Brass.qy0", "Steel.qy0"}));
    EXPECT_FALSE(catalogue::FrameThumbnails().rows[1].Empty());
}

TEST_F(FrameGroupsTest, GroupsThatCannotBeOpenedListNoFramesAndReachNothingOutside) {
    WriteGroup("Full", {{"Oak.png"}});
    catalogue::OpenFrameGroup("6X4", "Full");
    ASSERT_EQ(archive::EntryNameList().count, 1);

    // A group folder without a pack: no frames, and an empty index folder that stays.
    fs::create_directories(install / "6X4" / "Empty");
    catalogue::OpenFrameGroup("6X4", "Empty");
    EXPECT_EQ(archive::EntryNameList().count, 0);
    EXPECT_TRUE(catalogue::FrameThumbnails().rows[0].Empty());
    EXPECT_TRUE(fs::is_directory(Tags("Empty")));

    // A group name from a damaged project file that points outside the art folder.
    cataloguetest::WritePack(install / "Outside" / "frame.pak", {{"Oak.png"}});
    fs::create_directories(install / "6X4" / "sub");
    catalogue::OpenFrameGroup("6X4", "../Outside");
    EXPECT_EQ(archive::EntryNameList().count, 0);
    EXPECT_FALSE(fs::exists(install / "Outside" / "TAGS"));
    EXPECT_TRUE(catalogue::LoadFrameImage("6X4", "../Outside", "Oak.png").Empty());
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
}

TEST_F(FrameGroupsTest, IndexFilesNeverLeaveTheIndexFolder) {
    WriteGroup("Odd", {{"../Escape.png"}, {"sub/Inner.png"}, {"..\\Back.png"}, {"ab"}, {"Good.png"}});
    catalogue::OpenFrameGroup("6X4", "Odd");

    std::vector<std::string> indexFiles;
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        if (entry.path().extension() == ".qy0") indexFiles.push_back(fs::relative(entry.path(), install).string());
    }
    EXPECT_EQ(indexFiles, (std::vector<std::string>{"6X4/Odd/TAGS/Good.qy0"}));
    // Frames whose thumbnail cannot be stored still show it this time.
    ASSERT_EQ(archive::EntryNameList().count, 5);
    for (int row = 0; row < 5; ++row) EXPECT_FALSE(catalogue::FrameThumbnails().rows[row].Empty()) << row;

    struct Case {
        const char* entry;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        // clang-format off
        {"Oak.png", "Oak.qy0"},       {"a.png", "a.qy0"},       {".png", ".qy0"},
        {"Fête.pñg", "Fête.qy0"},     {"png", std::nullopt},    {"", std::nullopt},
        {"a/b.png", std::nullopt},    {"..", std::nullopt},     {"x\\..\\y.png", std::nullopt},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(catalogue::IndexFileName(c.entry), c.file) << c.entry;
}

TEST_F(FrameGroupsTest, ListingTakesEveryEntryOfTheCatalogueFolderInNameOrder) {
    // Made out of order; byte order would put "cherry" last and "Stray.txt" before "Walnut".
    cataloguetest::WriteTag(install, "Walnut", 0x603010, 400, 250);
    fs::create_directories(install / "6X4" / "cherry");
    fs::create_directories(install / "6X4" / "Bare");
    cataloguetest::WriteFile(install / "6X4" / "Stray.txt", ziptest::ToBytes("not a group"));
    fs::create_directories(install / "6X4" / ".hidden");
    cataloguetest::WritePack(install / "4X6" / "Elsewhere" / "frame.pak", {{"Oak.png"}});

    catalogue::ListFrameGroups("6X4");

    const catalogue::FrameGroupTable& groups = catalogue::FrameGroupList();
    std::vector<std::string> listed;
    std::map<std::string, const catalogue::FrameGroup*> byName;
    for (int row = 0; row < groups.count; ++row) {
        listed.push_back(groups.rows[row].name);
        byName[groups.rows[row].name] = &groups.rows[row];
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Bare", "cherry", "Stray.txt", "Walnut"}));

    const imaging::Image& tag = byName["Walnut"]->tag;
    EXPECT_EQ(tag.Width(), 192);
    EXPECT_EQ(tag.Height(), 128);
    EXPECT_EQ(tag.PixelAt(100, 60) & 0xFFFFFF, 0x603010u);
    EXPECT_TRUE(byName["Bare"]->tag.Empty());
    EXPECT_TRUE(byName["Stray.txt"]->tag.Empty());
}

TEST_F(FrameGroupsTest, TablesKeepTheirFirst512GroupsAndFirst1000SortedFrames) {
    for (int i = 0; i < 515; ++i) fs::create_directories(install / "6X4" / std::string("g").append(std::to_string(i)));
    catalogue::ListFrameGroups("6X4");
    // The first 512 in name order: "g99", "g98" and "g97" sort last and are left out.
    const catalogue::FrameGroupTable& groups = catalogue::FrameGroupList();
    EXPECT_EQ(groups.count, 512);
    EXPECT_EQ(groups.rows[0].name, "g0");
    EXPECT_EQ(groups.rows[1].name, "g1");
    EXPECT_EQ(groups.rows[2].name, "g10");
    EXPECT_EQ(groups.rows[511].name, "g96");

    // 1003 entries in reverse order; none is a picture, so the build stores nothing.
    std::vector<Frame> frames;
    for (int i = 1002; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.png", i);
        frames.push_back({name, 0, 0, 0, ziptest::ToBytes("no picture")});
    }
    WriteGroup("g0", frames);
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
    catalogue::OpenFrameGroup("6X4", "g0");
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);

    const std::vector<std::string> list = FrameList();
    ASSERT_EQ(list.size(), 1000u);
    EXPECT_EQ(list.front(), "F0000.png");
    EXPECT_EQ(list.back(), "F0999.png");
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_TRUE(FilesIn(Tags("g0")).empty());
}

TEST_F(FrameGroupsTest, FrameArtComesOneColumnNarrowerWithItsTransparency) {
    cataloguetest::WritePack(install / "8X10" / "Woods" / "frame.pak", {{"Oak.png", 0x2050A0, 1000, 800}});

    imaging::Image art = catalogue::LoadFrameImage("8X10", "Woods", "oak.PNG");
    ASSERT_FALSE(art.Empty());
    EXPECT_EQ(art.Width(), 999);
    EXPECT_EQ(art.Height(), 800);
    EXPECT_EQ(art.PixelAt(10, 10), 0xFF2050A0u);
    EXPECT_EQ(art.PixelAt(500, 400) >> 24, 0u);    // the opening
    EXPECT_EQ(art.PixelAt(998, 10), 0xFF2050A0u);  // the stored last column is gone
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);

    EXPECT_TRUE(catalogue::LoadFrameImage("8X10", "Woods", "Ash.png").Empty());
    EXPECT_TRUE(catalogue::LoadFrameImage("4X6", "Woods", "Oak.png").Empty());
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
}

TEST_F(FrameGroupsTest, FrameArtForAllFormatsIsEachFoldersArtSharedByItsTwoFormats) {
    const std::map<std::string, std::uint32_t> colours = {{"8X10", 0x2050A0}, {"10X8", 0xA05020}, {"6X4", 0x30A050}};
    for (const auto& [folder, colour] : colours) {
        const bool portrait = folder == "8X10";
        cataloguetest::WritePack(install / folder / "Woods" / "frame.pak",
                                 {{"Oak.png", colour, portrait ? 300 : 400, portrait ? 400 : 300}});
    }
    // No art in "4X6": its formats get none.

    for (const model::FormatOrder& order : {model::FrameLoadingOrder, model::FrameSteppingOrder}) {
        const catalogue::FrameArt art = catalogue::LoadFrameArt("Woods", "oak.PNG", order);
        EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
        for (model::PrintFormat format : model::ButtonOrder) {
            const model::PrintFormatInfo& info = model::FormatRow(format);
            const std::string folder(info.artFolder);
            const imaging::Image& image = art[info.slot];
            SCOPED_TRACE(folder + " for format " + std::to_string(model::CodeOf(format)));
            if (!colours.contains(folder)) {
                EXPECT_TRUE(image.Empty());
                continue;
            }
            EXPECT_TRUE(fixtures::SameBytes(image, catalogue::LoadFrameImage(folder, "Woods", "Oak.png")));
            for (model::PrintFormat other : model::ButtonOrder) {
                const model::PrintFormatInfo& otherInfo = model::FormatRow(other);
                const bool sameFolder = otherInfo.artFolder == info.artFolder;
                EXPECT_EQ(art[otherInfo.slot].ReadPixels().data == image.ReadPixels().data, sameFolder);
            }
        }
    }
    for (const imaging::Image& image : catalogue::LoadFrameArt("../Woods", "Oak.png")) EXPECT_TRUE(image.Empty());
    for (const imaging::Image& image : catalogue::LoadFrameArt("Woods", "Ash.png")) EXPECT_TRUE(image.Empty());
}

TEST_F(FrameGroupsTest, ArtReadAheadOrKeptIsTheArtALoadGivesWhileThePacksAreTheFilesThatWereRead) {
    // Two frames in three art folders, none in "4X6"; each folder's art of its own colour.
    const auto writeFolder = [&](const std::string& folder, std::uint32_t shade, int grow) {
        const bool portrait = folder == "8X10";
        const int width = (portrait ? 300 : 400) + grow;
        const int height = (portrait ? 400 : 300) + grow;
        cataloguetest::WritePack(
            install / folder / "Woods" / "frame.pak",
            {{"Oak.png", 0x200000u + shade, width, height}, {"Elm.png", 0x002000u + shade, width, height}});
    };
    const std::vector<std::string> folders = {"8X10", "10X8", "6X4"};
    for (std::size_t i = 0; i < folders.size(); ++i)
        writeFolder(folders[i], 0x40u * static_cast<std::uint32_t>(i + 1), 0);
    const model::FormatOrder& order = model::FrameSteppingOrder;
    const auto expectLoadedArt = [&](const catalogue::FrameArt& art, const std::string& entry) {
        const catalogue::FrameArt loaded = catalogue::LoadFrameArt("Woods", entry, order);
        for (std::size_t slot = 0; slot < art.size(); ++slot) {
            SCOPED_TRACE(entry + " in slot " + std::to_string(slot));
            EXPECT_EQ(art[slot].Empty(), loaded[slot].Empty());
            if (!loaded[slot].Empty()) {
                EXPECT_TRUE(fixtures::SameBytes(art[slot], loaded[slot]));
                // One origin for every decode of the entry from this very pack file.
                EXPECT_NE(loaded[slot].Origin(), 0u);
                EXPECT_EQ(art[slot].Origin(), loaded[slot].Origin());
            }
        }
        EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
    };
    const auto pixelsOf = [](const catalogue::FrameArt& art) {
        std::vector<const std::uint8_t*> pixels;
        for (const imaging::Image& image : art) pixels.push_back(image.Empty() ? nullptr : image.ReadPixels().data);
        return pixels;
    };

    // Read ahead, then stepped to; read ahead for one frame and stepped to the other.
    catalogue::ReadFrameArtAhead("Woods", "Elm.png", order);
    const catalogue::FrameArt elm = catalogue::FrameArtForStep("Woods", "Elm.png", order);
    expectLoadedArt(elm, "Elm.png");
    catalogue::ReadFrameArtAhead("Woods", "Elm.png", order);  // at hand: nothing is read
    catalogue::ReadFrameArtAhead("Woods", "Oak.png", order);
    catalogue::ReadFrameArtAhead("Woods", "Elm.png", order);  // Oak's reading given up
    const catalogue::FrameArt oak = catalogue::FrameArtForStep("Woods", "Oak.png", order);
    expectLoadedArt(oak, "Oak.png");
    const std::size_t portrait = model::FormatRow(model::PrintFormat::Format8x10).slot;
    const std::size_t landscape = model::FormatRow(model::PrintFormat::Format6x4).slot;
    EXPECT_NE(oak[portrait].PixelAt(5, 5), elm[portrait].PixelAt(5, 5));
    EXPECT_NE(oak[portrait].Origin(), elm[portrait].Origin());
    EXPECT_NE(oak[portrait].Origin(), oak[landscape].Origin());

    // The last two frames are kept: a step back takes the very pixels shown before.
    EXPECT_EQ(pixelsOf(catalogue::FrameArtForStep("Woods", "Elm.png", order)), pixelsOf(elm));
    EXPECT_EQ(pixelsOf(catalogue::FrameArtForStep("Woods", "Oak.png", order)), pixelsOf(oak));

    // A pack replaced by another file after the art was read ahead, and a pack written over in
    // place while the art is kept: the new art either way.
    catalogue::ReadFrameArtAhead("Woods", "Elm.png", order);
    writeFolder("6X4", 0x11, 0);
    fs::rename(install / "6X4" / "Woods" / "frame.pak", install / "6X4" / "Woods" / "new.pak");
    writeFolder("6X4", 0x12, 0);
    fs::rename(install / "6X4" / "Woods" / "new.pak", install / "6X4" / "Woods" / "frame.pak");
    const catalogue::FrameArt newElm = catalogue::FrameArtForStep("Woods", "Elm.png", order);
    expectLoadedArt(newElm, "Elm.png");
    EXPECT_EQ(newElm[landscape].PixelAt(5, 5), 0xFF002011u);
    EXPECT_NE(newElm[landscape].Origin(), elm[landscape].Origin());
    writeFolder("8X10", 0x13, 20);  // the same file, written anew
    const catalogue::FrameArt newOak = catalogue::FrameArtForStep("Woods", "Oak.png", order);
    expectLoadedArt(newOak, "Oak.png");
    EXPECT_EQ(newOak[portrait].Width(), 319);
    EXPECT_NE(newOak[portrait].Origin(), oak[portrait].Origin());

    // Another install folder, with copies of the packs.
    catalogue::ReadFrameArtAhead("Woods", "Elm.png", order);
    const fs::path other = install.parent_path() / "other";
    fs::create_directories(other);
    fs::copy(install, other, fs::copy_options::recursive);
    program::Settings().installFolder = other.string() + "/";
    fs::remove_all(install);
    expectLoadedArt(catalogue::FrameArtForStep("Woods", "Elm.png", order), "Elm.png");
    catalogue::ForgetFrameArtAhead();
}

// The canvas picture a step asks for is the shown format's art shrunk to that format's canvas,
// whether the art is loaded, read ahead or kept, and none when it was made for another format;
// the composition shows the same pixels with it as without it.
TEST_F(FrameGroupsTest, ACanvasPictureMadeBesideTheArtIsThatFormatsArtShrunkToItsCanvas) {
    for (const char* folder : {"8X10", "6X4"}) {
        const bool portrait = std::string(folder) == "8X10";
        cataloguetest::WritePack(
            install / folder / "Woods" / "frame.pak",
            {{"Oak.png", portrait ? 0x604020u : 0x205080u, portrait ? 300 : 420, portrait ? 380 : 290},
             {"Elm.png", 0x308030u, portrait ? 310 : 400, portrait ? 400 : 300}});
    }
    const model::FormatOrder& order = model::FrameSteppingOrder;
    const auto expectShrunkArt = [](const catalogue::FrameArt& art, const catalogue::CanvasFrame& canvas) {
        const imaging::Image& shown = art[model::FormatRow(canvas.format).slot];
        const platform::Rect size = model::FormatRow(canvas.format).canvasRect;
        ASSERT_FALSE(canvas.image.Empty());
        EXPECT_TRUE(fixtures::SameBytes(canvas.image, shown.Thumbnail(size.width, size.height)));
    };
    using model::PrintFormat;
    struct Case {
        const char* what;
        std::optional<PrintFormat> readAheadFor;  // nothing: not read ahead
        PrintFormat asked;
        bool made;
    } cases[] = {
        {"loaded", std::nullopt, PrintFormat::Format6x4, true},
        {"read ahead", PrintFormat::Format8x10, PrintFormat::Format8x10, true},
        {"read ahead for a format of another folder", PrintFormat::Format6x4, PrintFormat::Format8x10, false},
        {"read ahead for the other format of the folder", PrintFormat::Format8_5x11, PrintFormat::Format8x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue::ForgetFrameArtAhead();
        if (c.readAheadFor) catalogue::ReadFrameArtAhead("Woods", "Oak.png", order, c.readAheadFor);
        catalogue::CanvasFrame canvas{.format = c.asked, .image = {}};
        const catalogue::FrameArt art = catalogue::FrameArtForStep("Woods", "Oak.png", order, &canvas);
        if (!c.made) {
            EXPECT_TRUE(canvas.image.Empty());
            continue;
        }
        expectShrunkArt(art, canvas);
        // Kept: a step back to it gives it again.
        catalogue::FrameArtForStep("Woods", "Elm.png", order);
        catalogue::CanvasFrame again{.format = c.asked, .image = {}};
        expectShrunkArt(catalogue::FrameArtForStep("Woods", "Oak.png", order, &again), again);
    }

    // The composition's canvas frame is the same with the picture made beside the art, and a
    // picture of another size is not taken for it.
    catalogue::ForgetFrameArtAhead();
    catalogue::CanvasFrame canvas{.format = PrintFormat::Format6x4, .image = {}};
    catalogue::FrameArt art = catalogue::FrameArtForStep("Woods", "Elm.png", order, &canvas);
    const imaging::Image& shown = art[model::FormatRow(PrintFormat::Format6x4).slot];
    model::Composition composition;
    model::ApplyFormat(composition, PrintFormat::Format6x4);
    model::SetFrameImage(composition, PrintFormat::Format6x4, shown.Share());
    const imaging::Image madeHere = composition.canvasFrame.Clone();
    for (const imaging::Image& picture : {canvas.image.Share(), shown.Thumbnail(50, 40)}) {
        model::SetFrameImage(composition, PrintFormat::Format6x4, shown.Share(), picture.Share());
        EXPECT_TRUE(fixtures::SameBytes(composition.canvasFrame, madeHere));
    }
    catalogue::ForgetFrameArtAhead();
}

// A step that shows the canvas early hears first of the canvas folder's art, with its canvas
// picture, whether the art is loaded or read ahead; the rest comes after, without the formats
// already given, and both together are the frame's whole art.
TEST_F(FrameGroupsTest, TheCanvasFoldersArtComesFirstAndIsNotGivenAgain) {
    for (const char* folder : {"8X10", "6X4"}) {
        const bool portrait = std::string(folder) == "8X10";
        cataloguetest::WritePack(
            install / folder / "Woods" / "frame.pak",
            {{"Oak.png", portrait ? 0x604020u : 0x205080u, portrait ? 300 : 420, portrait ? 380 : 290}});
    }
    const model::FormatOrder& order = model::FrameSteppingOrder;
    const catalogue::FrameArt whole = catalogue::LoadFrameArt("Woods", "Oak.png", order);
    using model::PrintFormat;
    struct Case {
        const char* what;
        std::optional<PrintFormat> readAheadFor;  // nothing: not read ahead
        PrintFormat asked;
        bool first;  // the canvas folder's art is given first
    } cases[] = {
        {"loaded", std::nullopt, PrintFormat::Format6x4, true},
        {"loaded, a portrait format", std::nullopt, PrintFormat::Format8_5x11, true},
        {"read ahead", PrintFormat::Format8x10, PrintFormat::Format8x10, true},
        {"read ahead for a format of another folder", PrintFormat::Format6x4, PrintFormat::Format8x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue::ForgetFrameArtAhead();
        if (c.readAheadFor) catalogue::ReadFrameArtAhead("Woods", "Oak.png", order, c.readAheadFor);
        catalogue::CanvasFrame canvas{.format = c.asked, .image = {}};
        std::optional<catalogue::FrameArt> first;
        imaging::Image firstCanvas;
        catalogue::FrameArt rest =
            catalogue::FrameArtForStep("Woods", "Oak.png", order, &canvas, [&](catalogue::FrameArt& shown) {
                first = std::move(shown);
                firstCanvas = canvas.image.Share();
            });
        ASSERT_EQ(first.has_value(), c.first);
        const std::string_view shownFolder = model::FormatRow(c.asked).artFolder;
        for (PrintFormat format : order) {
            const std::size_t slot = model::FormatRow(format).slot;
            const bool ofShownFolder = model::FormatRow(format).artFolder == shownFolder;
            const imaging::Image& given = c.first && ofShownFolder ? (*first)[slot] : rest[slot];
            SCOPED_TRACE(model::CodeOf(format));
            if (c.first) {
                EXPECT_TRUE((ofShownFolder ? rest : *first)[slot].Empty());
            }
            EXPECT_EQ(given.Empty(), whole[slot].Empty());
            if (!whole[slot].Empty()) {
                EXPECT_TRUE(fixtures::SameBytes(given, whole[slot]));
            }
        }
        if (c.first) {
            const platform::Rect size = model::FormatRow(c.asked).canvasRect;
            ASSERT_FALSE(firstCanvas.Empty());
            EXPECT_TRUE(fixtures::SameBytes(firstCanvas,
                                            whole[model::FormatRow(c.asked).slot].Thumbnail(size.width, size.height)));
        }
    }
    catalogue::ForgetFrameArtAhead();
}

TEST_F(FrameGroupsTest, ParallelBuildWritesTheFilesOfAOneByOneBuild) {
    std::vector<Frame> frames;
    for (int i = 0; i < 9; ++i) {
        frames.push_back({"Frame" + std::to_string(i) + ".png", 0x102030u * static_cast<std::uint32_t>(i + 1),
                          240 + 37 * i, 160 + 23 * i});
    }
    // Large enough for the one-by-one build to split it into row bands on other threads.
    frames.push_back({"Large.png", 0x6080A0, 1800, 1200});
    frames.push_back({"Broken.png", 0, 0, 0, ziptest::ToBytes("\x89PNG broken")});
    WriteGroup("Many", frames);
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);

    struct Build {
        std::vector<std::string> files;
        std::map<std::string, Bytes> bytes;
        std::vector<int> steps;
        catalogue::IndexSummary summary;
    };
    auto build = [&](int threads) -> Build {
        Build result;
        const fs::path folder = install / ("index-" + std::to_string(threads));
        fs::create_directories(folder);
        EXPECT_TRUE(archive::OpenPackArchive("6X4", "Many//frame.pak"));
        archive::ListArchiveNames();
        catalogue::IndexBuild options;
        options.threads = threads;
        options.progress = [&](int done, int total) {
            EXPECT_EQ(total, 11);
            result.steps.push_back(done);
        };
        result.summary = catalogue::BuildFrameIndex(folder.string(), options);
        archive::CloseAllPackArchives();
        result.files = FilesIn(folder);
        for (const std::string& file : result.files) result.bytes[file] = ReadBytes(folder / file);
        return result;
    };
    const Build oneByOne = build(1);
    const Build parallel = build(4);
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);

    EXPECT_EQ(oneByOne.files.size(), 10u);
    EXPECT_EQ(oneByOne.summary.thumbnails, 10);
    EXPECT_EQ(oneByOne.summary.filesWritten, 10);
    EXPECT_EQ(parallel.files, oneByOne.files);
    EXPECT_TRUE(parallel.bytes == oneByOne.bytes);
    EXPECT_EQ(parallel.steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(oneByOne.steps, parallel.steps);
}

// Large frames on many threads: the frames read and being decoded never hold more memory at
// once than the build's budget (with a little for the rest), however many threads there are.
TEST_F(FrameGroupsTest, AnIndexOfLargeFramesStaysWithinItsDecodeMemory) {
    const Bytes art = cataloguetest::Encoded(cataloguetest::FrameArt(2500, 2500, 0x806040), "image/png");
    std::vector<cataloguetest::Frame> frames;
    for (int i = 0; i < 8; ++i) frames.push_back({"Large" + std::to_string(i) + ".png", 0, 0, 0, art});
    WriteGroup("Large", frames);
    // Each frame's decode is estimated at 50 MB (the surface alone is 25 MB).
    auto peak = [&](std::uint64_t budget) {
        fixtures::BoundedRun run = fixtures::RunInChild(
            [&] {
                archive::OpenPackArchive("6X4", "Large//frame.pak");
                archive::ListArchiveNames();
                catalogue::IndexBuild options;
                options.threads = 8;
                options.decodeMemory = budget;
                const fs::path folder = install / "index-large";
                fs::create_directories(folder);
                const catalogue::IndexSummary summary = catalogue::BuildFrameIndex(folder.string(), options);
                archive::CloseAllPackArchives();
                return std::to_string(summary.thumbnails);
            },
            60);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.message, "8");
        return run.peakGrowthKiB;
    };
    const long bounded = peak(std::uint64_t{60} << 20);
    // The same build with room for all eight at once takes several times that: what the
    // budget saves.
    const long unbounded = peak(std::uint64_t{2} << 30);
    if (fixtures::PeakMemoryMeasurable) {
        EXPECT_LT(bounded, (60 + 24) * 1024) << "KiB";
        EXPECT_GT(unbounded, bounded);
    }
    std::printf("index of eight 2500 x 2500 frames on 8 threads: peak %ld MiB within 60 MiB, %ld MiB within 2 GiB\n",
                bounded / 1024, unbounded / 1024);
}

TEST_F(FrameGroupsTest, RebuildReplacesTheIndexWithTheFilesOfAFirstOpening) {
    WriteGroup("Woods", {{"Oak.png", 0x405060}, {"Elm.png", 0x605040}});
    catalogue::OpenFrameGroup("6X4", "Woods");
    std::map<std::string, Bytes> first;
    for (const std::string& file : FilesIn(Tags("Woods"))) first[file] = ReadBytes(Tags("Woods") / file);
    ASSERT_EQ(first.size(), 2u);
    fs::remove(Tags("Woods") / "Oak.qy0");
    cataloguetest::WriteFile(Tags("Woods") / "Stale.qy0", ziptest::ToBytes("old"));

    std::vector<int> steps;
    catalogue::IndexBuild options;
    options.progress = [&](int done, int) { steps.push_back(done); };
    platform::Result<catalogue::IndexSummary> rebuilt = catalogue::RebuildFrameIndex("Woods", options);

    ASSERT_TRUE(rebuilt) << rebuilt.ErrorMessage();
    EXPECT_EQ(rebuilt.Value().filesWritten, 2);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    std::map<std::string, Bytes> second;
    for (const std::string& file : FilesIn(Tags("Woods"))) second[file] = ReadBytes(Tags("Woods") / file);
    EXPECT_TRUE(second == first);
    EXPECT_EQ(AllNamesIn(install / "6X4" / "Woods"), (std::vector<std::string>{"TAGS", "frame.pak"}));

    EXPECT_FALSE(catalogue::RebuildFrameIndex("Absent", options));
    EXPECT_FALSE(catalogue::RebuildFrameIndex("../Woods", options));
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
}

// A process id that is surely not running: a child that has ended and been waited for.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(FrameGroupsTest, AnIndexWithoutItsMarkerIsBuiltAgainAndLeftoversOfKilledBuildsAreRemoved) {
    WriteGroup("Woods", {{"Oak.png", 0x405060}, {"Elm.png", 0x605040}});
    const fs::path group = install / "6X4" / "Woods";
    // A program killed in a first build left a TAGS with one thumbnail of two and no marker;
    // killed index builds left their folders beside it; a build that still runs keeps its own.
    fs::create_directories(Tags("Woods"));
    cataloguetest::WriteFile(Tags("Woods") / "Oak.qy0", ziptest::ToBytes("half written"));
    const std::string ended = std::to_string(EndedProcess());
    for (const std::string& leftover : {".TAGS-building-" + ended, ".TAGS-old-" + ended}) {
        fs::create_directories(group / leftover / "deeper");
        cataloguetest::WriteFile(group / leftover / "deeper" / "Oak.qy0", ziptest::ToBytes("x"));
    }
    const std::string running = ".TAGS-building-" + std::to_string(getppid());
    fs::create_directories(group / running);

    int started = 0;
    catalogue::IndexBuildReport report;
    report.started = [&](int) { ++started; };
    catalogue::OpenFrameGroup("6X4", "Woods", report);

    EXPECT_EQ(started, 1);
    EXPECT_EQ(AllNamesIn(Tags("Woods")), (std::vector<std::string>{".complete", "Elm.qy0", "Oak.qy0"}));
    EXPECT_TRUE(imaging::Image::DecodeFile((Tags("Woods") / "Oak.qy0").string()));
    EXPECT_EQ(AllNamesIn(group), (std::vector<std::string>{running, "TAGS", "frame.pak"}));
    // Complete now: the next opening loads it.
    catalogue::OpenFrameGroup("6X4", "Woods", report);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(catalogue::FrameThumbnails().rows[1].Empty());
}

// Under a file size limit the thumbnails (about 1 KB each) cannot be written: the build
// fails as a full disk would make it fail. A line on standard error still fits.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(FrameGroupsTest, AnIndexThatCannotBeStoredLeavesTheOldOneAndNothingBesideIt) {
    WriteGroup("Woods", {{"Oak.png", 0x405060}, {"Elm.png", 0x605040}});
    const fs::path group = install / "6X4" / "Woods";
    catalogue::OpenFrameGroup("6X4", "Woods");
    const std::map<std::string, Bytes> old = Contents(Tags("Woods"));
    ASSERT_EQ(old.size(), 3u);

    platform::Result<catalogue::IndexSummary> rebuilt = platform::Fail("not run");
    {
        FileSizeLimit limit(512);
        rebuilt = catalogue::RebuildFrameIndex("Woods", {});
    }
    ASSERT_FALSE(rebuilt);
    EXPECT_NE(rebuilt.ErrorMessage().find(Tags("Woods").string()), std::string::npos) << rebuilt.ErrorMessage();
    EXPECT_NE(rebuilt.ErrorMessage().find("File too large"), std::string::npos) << rebuilt.ErrorMessage();
    EXPECT_EQ(Contents(Tags("Woods")), old);
    EXPECT_EQ(AllNamesIn(group), (std::vector<std::string>{"TAGS", "frame.pak"}));

    // A first opening: the thumbnails show all the same, the reason goes to standard error,
    // and with no index stored the next opening builds it.
    fs::remove_all(Tags("Woods"));
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(512);
        catalogue::OpenFrameGroup("6X4", "Woods");
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(Tags("Woods").string()), std::string::npos) << errors;
    EXPECT_FALSE(catalogue::FrameThumbnails().rows[0].Empty());
    EXPECT_EQ(AllNamesIn(group), (std::vector<std::string>{"frame.pak"}));
    catalogue::OpenFrameGroup("6X4", "Woods");
    EXPECT_EQ(Contents(Tags("Woods")), old);
}

}  // namespace
