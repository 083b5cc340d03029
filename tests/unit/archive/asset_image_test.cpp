/*
 * Checks how a picture is looked up by name and decoded, first from an entry of an open pack and
 * otherwise from a loose file in the GameArt folder. Each test writes its files into a sandbox
 * that serves as the install folder, opens a pack built in memory, and compares the images that
 * come back with the pixels that went in. The install folder, the chain of open archives and the
 * last error are shared by the whole program, so the fixture sets them up and closes the archives
 * after each test. The last test opens unsuitable packs in a child, so that an opening which never
 * returned could not hold up the run.
 */
#include "archive/asset_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>

#include "archive/pack_archive.h"
#include "program/settings.h"
#include "support/sandbox.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/imaging/picture_fixtures.h"

namespace {

using namespace archive;
using ziptest::Bytes;

// Half-transparent on the left, opaque elsewhere, and a last column of its own colour, so a
// wrong column dropped or kept shows.
std::uint32_t FrameColour(int x, int y) {
    // In a picture 100 wide this is the last column, the one an archive entry loses.
    if (x == 99) return 0xFF00FF00;
    std::uint32_t alpha = x < 30 ? 0x80000000u : 0xFF000000u;
    // The pattern's own alpha is masked off, so the alpha chosen above is exactly what gets
    // encoded.
    return alpha | (fixtures::PatternColour(x, y) & 0x00FFFFFF);
}

class AssetImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is kept with a final slash, the form in which FindInstallFolder returns it.
        program::Settings().installFolder = sandbox.Root().string() + "/";
        std::filesystem::create_directories(sandbox.Root() / "GameArt");
        // These tests provoke failures on purpose. Silent keeps the reports off standard error,
        // while LastArchiveError still holds the reason for the checks.
        SetArchiveErrorReporting(ArchiveErrorReporting::Silent);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the packs are closed while
        // their sandbox still exists.
        CloseAllPackArchives();
        SetArchiveErrorReporting(ArchiveErrorReporting::StandardError);
    }
    // The stream does not create folders, so the one named in the path must exist already. A file
    // of the same name is replaced.
    void WriteFile(const std::string& relative, const Bytes& bytes) {
        std::ofstream out(sandbox.Path(relative), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void OpenSkin(const std::vector<ziptest::ZipEntry>& entries) {
        WriteFile("GameArt/qy_00.qy8", ziptest::BuildZip({.entries = entries}));
        ASSERT_TRUE(OpenPackArchive("GameArt", "qy_00.qy8")) << LastArchiveError();
    }
    // Lists folders as well as files, by paths relative to the root. A set makes two listings
    // comparable whatever order the directory is walked in.
    std::set<std::string> InstallFolderFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Root())) {
            names.insert(entry.path().lexically_relative(sandbox.Root()).string());
        }
        return names;
    }

    testsupport::Sandbox sandbox;
};

TEST_F(AssetImageTest, EntriesComeBackOneColumnNarrowerAndLooseFilesWhole) {
    Bytes png = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
    WriteFile("GameArt/main_bg.png", png);
    OpenSkin({{.name = "main_bg.png", .data = png, .deflate = true}});
    // Taken after the loose file and the pack are written, so a difference at the end can come
    // only from the loading.
    std::set<std::string> before = InstallFolderFiles();

    ExtractedImage extracted = ExtractEntryImage("main_bg.png");
    EXPECT_TRUE(extracted.entryFound);
    imaging::Image fromArchive = LoadAssetImage("main_bg.png");  // in both places: the archive wins
    CloseAllPackArchives();
    imaging::Image loose = LoadAssetImage("main_bg.png");  // no archive open: the loose file

    EXPECT_EQ(extracted.image.Width(), 99);
    EXPECT_EQ(extracted.image.Height(), 40);
    EXPECT_EQ(fromArchive.Width(), 99);
    ASSERT_EQ(loose.Width(), 100);
    ASSERT_EQ(loose.Height(), 40);
    // The green last column survives in the loose file, which shows that the narrowing belongs to
    // archive entries and not to the decoder.
    EXPECT_EQ(loose.PixelAt(99, 7), 0xFF00FF00u);
    // Matching the left 99 columns proves that the dropped column is the last one; dropping the
    // first would shift every pixel.
    EXPECT_TRUE(fixtures::SamePixels(extracted.image, loose.CloneArea(0, 0, 99, 40)));
    EXPECT_TRUE(fixtures::SamePixels(fromArchive, extracted.image));
    // Decoded from memory: no "temp.img" or "tempframe.img", nor any other file, appeared.
    EXPECT_EQ(InstallFolderFiles(), before);
}

TEST_F(AssetImageTest, EntryLargerThanOneWritePieceDecodesWhole) {
    // One noise byte multiplied by 0x010101 gives a grey, for example 0x5A becomes 0x5A5A5A. With
    // y below 200, x * 1000 + y + 1 is different for every pixel, and noise keeps the PNG from
    // shrinking.
    auto noisy = [](int x, int y) { return 0xFF000000u | (ziptest::NoiseBytes(1, x * 1000 + y + 1)[0] * 0x010101u); };
    Bytes png = fixtures::EncodeWithPixbuf(300, 200, "png", false, noisy);
    // Guards the test itself: a file of two pieces or less would not exercise what the name
    // promises.
    ASSERT_GT(png.size(), 32768u * 2);
    OpenSkin({{.name = "noise.png", .data = png}});
    imaging::Image image = LoadAssetImage("noise.png");
    ASSERT_EQ(image.Width(), 299);
    ASSERT_EQ(image.Height(), 200);
    // The bottom right pixel of what is kept is among the last to be decoded, so data cut short
    // would show here.
    EXPECT_EQ(image.PixelAt(298, 199), noisy(298, 199));
    EXPECT_EQ(image.PixelAt(0, 0), noisy(0, 0));
}

TEST_F(AssetImageTest, AFoundEntryIsNeverReplacedByTheLooseFile) {
    Bytes png = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
    // Good loose pictures lie under both names, so falling back to them would give an image that
    // is not empty and fail the checks below.
    WriteFile("GameArt/broken.png", png);
    WriteFile("GameArt/thin.png", png);
    OpenSkin({{.name = "broken.png", .data = ziptest::ToBytes("not a picture at all")},
              {.name = "thin.png", .data = fixtures::EncodeWithPixbuf(1, 40, "png", true)}});
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        // clang-format off
        {"broken.png", true},   // does not decode
        {"thin.png", true},     // one column wide: nothing is left after the last is dropped
        {"absent.png", false},  // nowhere at all
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // entryFound separates an entry that gives no picture from a name the pack does not hold;
        // the image is empty in both cases.
        ExtractedImage extracted = ExtractEntryImage(c.name);
        EXPECT_EQ(extracted.entryFound, c.found);
        EXPECT_TRUE(extracted.image.Empty());
        EXPECT_TRUE(LoadAssetImage(c.name).Empty());
    }
}

// Entries of formats the program does not read (a GIF, an SVG with a huge blurred canvas, an
// XPM) are found but give no image, and say why; a cut-off JPEG entry likewise.
TEST_F(AssetImageTest, EntriesThatAreNotJpegPngBmpOrTiffGiveNoImage) {
    const Bytes jpeg = fixtures::CornerPhotoJpeg(64, 64, 0);
    const Bytes gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                       0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                       0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    struct Case {
        const char* name;
        Bytes data;
        const char* reason;
    };
    // The last case is the first half of a real JPEG. It is still recognised as one, so its reason
    // speaks of the missing end and not of the format.
    const Case cases[] = {
        {"tiny.gif", gif, "is not a JPEG, PNG, BMP or TIFF picture"},
        {"huge.svg",
         ziptest::ToBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90000\" height=\"90000\"><filter "
                          "id=\"b\"><feGaussianBlur stdDeviation=\"900\"/></filter><rect width=\"90000\" "
                          "height=\"90000\" filter=\"url(#b)\"/></svg>"),
         "is not a JPEG, PNG, BMP or TIFF picture"},
        {"red.xpm", ziptest::ToBytes("/* XPM */\nstatic char * red[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"),
         "is not a JPEG, PNG, BMP or TIFF picture"},
        {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)),
         "the file ends before the picture does"},
    };
    std::vector<ziptest::ZipEntry> entries;
    for (const Case& c : cases) entries.push_back({.name = c.name, .data = c.data, .deflate = true});
    OpenSkin(entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedImage extracted = ExtractEntryImage(c.name);
        EXPECT_TRUE(extracted.entryFound);
        EXPECT_TRUE(extracted.image.Empty());
        // Checked straight after the extraction, because the last error is shared and the next
        // case replaces it.
        EXPECT_NE(LastArchiveError().find(c.reason), std::string::npos) << LastArchiveError();
    }
}

// What names a pack may be anything: a FIFO, a device, a folder, a file far too large. Each is
// refused at once with the reason, and nothing is opened.
TEST_F(AssetImageTest, APackThatIsNotARegularFileIsRefusedAtOnce) {
    // Opening a FIFO for reading normally waits until someone opens it for writing, so a plain
    // open would hang here.
    ASSERT_EQ(mkfifo(sandbox.Path("GameArt/fifo.qy8").c_str(), 0600), 0);
    std::filesystem::create_directory(sandbox.Path("GameArt/folder.qy8"));
    // 9 GiB in length, but sparse, so the test does not need that much disk space.
    fixtures::WriteSparseFile(sandbox.Path("GameArt/sparse.qy8"), std::uint64_t{9} << 30);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {sandbox.Path("GameArt/fifo.qy8"), "it is a pipe (FIFO), not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {sandbox.Path("GameArt/folder.qy8"), "it is a folder, not a file"},
        {sandbox.Path("GameArt/sparse.qy8"), "bytes long, more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The child hands back a text, either the word "opened" or the error. None of the expected
        // reasons occurs in "opened", so a pack that opened by mistake fails the checks below.
        fixtures::BoundedRun run = fixtures::RunInChild(
            [&] { return OpenPackArchiveFile(c.path) ? std::string("opened") : LastArchiveError(); });
        ASSERT_TRUE(run.ended) << "the opening did not end";
        EXPECT_NE(run.message.find(c.reason), std::string::npos) << run.message;
        EXPECT_NE(run.message.find(c.path), std::string::npos) << run.message;
        if (fixtures::PeakMemoryMeasurable) {
            // The bound is 64 MiB in KiB, far below the 9 GiB of the sparse file, so reading that
            // file into memory would be noticed.
            EXPECT_LT(run.peakGrowthKiB, 64 * 1024);
        }
    }
    EXPECT_EQ(OpenArchiveChain().Count(), 0);
}

}  // namespace
