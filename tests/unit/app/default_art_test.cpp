// The default art the build generates into the output folder, read the way the program reads
// it: the install folder layout, the skin through LoadSkin, every frame of the sample library
// through the pack reader and the entry decoder, and the skin's images against the screens'
// own button tables. A build without the art (-DQUILLORY_ART=OFF) skips these tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/asset_image.h"
#include "archive/pack_archive.h"
#include "imaging/image.h"
#include "model/print_format.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "screens/caption_editor.h"
#include "screens/options_screen.h"
#include "support/sandbox.h"
#include "ui/skin.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The folder is fixed at compile time by a macro. The raw file checks and the install folder set
// in SetUp both start from it, so they look at the same art.
const fs::path Output = QUILLORY_OUTPUT_DIR;

// 6X4 is also the reference the other three are compared with, so its own comparison passes
// trivially, while its packs are still checked.
constexpr const char* ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};

constexpr const char* SplashNames[] = {
    "SplashScreen.jpg",    "SplashScreen_2.jpg",  "SplashScreen_4.jpg",  "SplashScreen_6.jpg",  "SplashScreen_8.jpg",
    "SplashScreen_10.jpg", "SplashScreen_12.jpg", "SplashScreen_14.jpg", "SplashScreen_16.jpg", "SplashScreen_18.jpg",
};

constexpr const char* WebPages[] = {"index.html", "qlp_frame_packs.html", "qlp_updates.html", "qlp_support.html"};

// A file that cannot be opened gives an empty result, not an error. Callers therefore test the
// length before they index, and a missing file fails the same check as a damaged one.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Little-endian reads with no bounds check: the caller must know that two bytes, or four for U32,
// exist from `at` on. The bytes 24 08 00 00 read through U32 give 0x0824, which is 2084.
std::uint32_t U16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// The top-level chunks of a RIFF file of the given form ("WAVE", "ACON"), by their four-letter
// code; none when the file is not one, its size field disagrees with its length, or a chunk
// runs past the end.
std::optional<std::map<std::string, Bytes>> RiffChunks(const Bytes& file, std::string_view form) {
    // The length test has to come first, since the comparisons after it read the first 12 bytes.
    // The size field counts what follows the first 8 bytes, so a file of 100 bytes must hold 92
    // there.
    if (file.size() < 12 || std::string_view(reinterpret_cast<const char*>(file.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(file.data()) + 8, 4) != form || U32(file, 4) + 8 != file.size())
        return std::nullopt;
    std::map<std::string, Bytes> chunks;
    // The chunks start at 12, behind the RIFF code, the size field and the form code.
    for (std::size_t at = 12; at < file.size();) {
        // The subtraction cannot wrap, because the loop condition keeps `at` below the file size.
        // The next check relies on this one in turn: with 8 bytes left for the header, taking 8
        // more off is still not negative.
        if (file.size() - at < 8) return std::nullopt;
        const std::size_t size = U32(file, at + 4);
        if (file.size() - at - 8 < size) return std::nullopt;
        // A code that occurs twice keeps the last chunk. Codes are stored with all four
        // characters, so shorter ones keep their trailing blank, as in "fmt ".
        chunks[std::string(reinterpret_cast<const char*>(file.data()) + at, 4)] =
            Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        // Chunks are padded to an even length and the size field leaves the pad byte out. A chunk
        // at 12 with 5 bytes of data puts the next one at 12 + 8 + 5 + 1 = 26. If the pad byte is
        // absent after the last chunk, `at` lands one past the end and the loop still stops
        // normally.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// What the program lists as frame groups of an art folder: every entry but the hidden ones.
std::vector<std::string> GroupFolders(const fs::path& artFolder) {
    std::vector<std::string> groups;
    std::error_code error;
    // With the error code passed in, a folder that does not exist gives an empty list instead of
    // an exception. Plain files are listed too, so a stray file in an art folder counts as a group
    // and then fails the check for its frame.pak.
    for (const fs::directory_entry& entry : fs::directory_iterator(artFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".")) groups.push_back(name);
    }
    // Directory order is unspecified, and callers compare whole lists with ==, so they need a
    // fixed order.
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The entry names of a group's pack in an art folder, in the frame list's order.
std::vector<std::string> PackNames(const std::string& artFolder, const std::string& group) {
    // Stays empty when the pack does not open, which the callers notice through their checks on
    // the number of names.
    std::vector<std::string> names;
    if (archive::OpenPackArchive(artFolder, group + "//frame.pak")) {
        archive::ListArchiveNames();
        const archive::EntryNameTable& list = archive::EntryNameList();
        for (int row = 0; row < list.count; ++row) names.emplace_back(list.Row(row));
    }
    // This closes every open pack, not just the one opened here, so PackNames must not be called
    // while the caller is still reading from a pack of its own.
    archive::CloseAllPackArchives();
    return names;
}

// Points the program's global settings at the generated art and starts each test from a fresh
// project state. When the art is absent, the skip in SetUp keeps the test body from running, so
// the tests may assume that GameArt exists.
class DefaultArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(Output / "GameArt"))
            GTEST_SKIP() << "no default art in " << Output << ": this build does not generate it (QUILLORY_ART=OFF)";
        // The tests open packs by bare folder names such as "GameArt" or "6X4", so this has to be
        // set before the first one is opened. The slash is added because the setting is a plain
        // string that includes its separator.
        program::Settings().installFolder = Output.string() + "/";
        program::TheProjectState() = program::ProjectState{};
    }
    // Runs after a failed assertion as well, so a test that returns early with a pack open does
    // not hand it to the next test.
    void TearDown() override { archive::CloseAllPackArchives(); }

    // As a member it is built before SetUp runs, so the environment already points into the
    // sandbox when the test body reads a setting.
    testsupport::Sandbox sandbox;  // the settings LoadSkin reads stay the test's own
};

TEST_F(DefaultArtTest, InstallFolderHoldsSkinSplashesClickCursorWebPagesAndFrameGroups) {
    EXPECT_TRUE(fs::is_regular_file(Output / "GameArt" / "qy_00.qy8"));

    // Holds the complete contents of each splash file. Ten copies of one picture under ten names
    // would pass the other checks but leave a single element here.
    std::set<std::string> distinct;
    for (const char* name : SplashNames) {
        const fs::path path = Output / "GameArt" / name;
        Bytes bytes = ReadBytes(path);
        // The signature is tested apart from the decoding, because the decoder might accept
        // another image format under a .jpg name.
        EXPECT_TRUE(bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
            << name << " is no JPEG";
        platform::Result<imaging::Image> splash = imaging::Image::DecodeFile(path.string());
        ASSERT_TRUE(splash) << name << ": " << splash.ErrorMessage();
        EXPECT_EQ(splash.Value().Width(), 800) << name;
        EXPECT_EQ(splash.Value().Height(), 600) << name;
        distinct.insert(std::string(bytes.begin(), bytes.end()));
    }
    EXPECT_EQ(distinct.size(), std::size(SplashNames)) << "some splash pictures are the same file";

    const auto wave = RiffChunks(ReadBytes(Output / "GameArt" / "click.wav"), "WAVE");
    // The optional is tested first, so the chunk lookups run only on a file that parsed.
    ASSERT_TRUE(wave && wave->count("fmt ") && wave->count("data"))
        << "click.wav is no RIFF WAVE with a format and a data chunk";
    const Bytes& format = wave->at("fmt ");
    // Sixteen bytes is the basic format block. The check must be fatal, since the read at offset 8
    // below has no bounds check.
    ASSERT_GE(format.size(), 16u);
    // Offset 8 lies behind the format tag (2 bytes), the channel count (2) and the sample rate
    // (4).
    const std::uint32_t bytesPerSecond = U32(format, 8);
    ASSERT_GT(bytesPerSecond, 0u);
    // Playing time is data bytes over bytes per second: 1764 bytes at 44100 per second last 40 ms,
    // inside the accepted 30 to 60. The assertion above keeps the divisor from being zero.
    const double milliseconds = 1000.0 * static_cast<double>(wave->at("data").size()) / bytesPerSecond;
    EXPECT_GE(milliseconds, 30.0);
    EXPECT_LE(milliseconds, 60.0);

    const auto cursor = RiffChunks(ReadBytes(Output / "GameArt" / "wait3d.ani"), "ACON");
    // An anih header is 36 bytes long, and its frame count is the second 32-bit field, at offset
    // 4. Checking the length here is what allows that read below.
    ASSERT_TRUE(cursor && cursor->count("anih") && cursor->at("anih").size() >= 36)
        << "wait3d.ani is no RIFF ACON file with its anih header";
    EXPECT_GE(U32(cursor->at("anih"), 4), 2u) << "the busy cursor has a single frame";

    for (const char* page : WebPages) {
        const Bytes bytes = ReadBytes(Output / "Web" / page);
        std::string text(bytes.begin(), bytes.end());
        // Lower-casing lets <HTML and <html both match. The lambda takes unsigned char because
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(text.find("<html"), std::string::npos) << "Web/" << page << " is missing or no HTML page";
    }

    const std::vector<std::string> groups = GroupFolders(Output / "6X4");
    EXPECT_GE(groups.size(), 5u);
    for (const char* art : ArtFolders) {
        EXPECT_EQ(GroupFolders(Output / art), groups) << art << " holds other groups than the catalogue folder 6X4";
        // Walks the folder's own groups and not the 6X4 list, so each pack is still checked by
        // name when the two lists differ.
        for (const std::string& group : GroupFolders(Output / art))
            EXPECT_TRUE(fs::is_regular_file(Output / art / group / "frame.pak")) << art << "/" << group;
    }
    // Only the 6X4 folder is checked for tag pictures; the other three need just their packs.
    for (const std::string& group : groups) {
        const fs::path tag = Output / "6X4" / group / "tag.bmp";
        const Bytes bytes = ReadBytes(tag);
        // Both the signature and the decoding are checked, so another image format renamed to .bmp
        // fails even if the decoder can read it.
        EXPECT_TRUE(bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M') << group << "/tag.bmp is no BMP file";
        platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(tag.string());
        EXPECT_TRUE(picture && !picture.Value().Empty()) << group << "/tag.bmp: " << picture.ErrorMessage();
    }
}

TEST_F(DefaultArtTest, LoadSkinFindsEveryImageOfTheSkinInTheSkinPack) {
    ASSERT_TRUE(archive::OpenPackArchive("GameArt", "qy_00.qy8")) << archive::LastArchiveError();
    archive::ListArchiveNames();
    // The names are copied out and the pack is closed before LoadSkin runs, so loading starts with
    // no pack left open by the test.
    std::set<std::string> packed;
    for (int row = 0; row < archive::EntryNameList().count; ++row) packed.insert(archive::EntryNameList().Row(row));
    archive::CloseAllPackArchives();

    ui::LoadSkin();
    // Two separate questions for each image the skin lists: is the name in the pack, compared with
    // case, and did the load produce a picture. Either can fail without the other.
    for (const ui::SkinImageName& entry : ui::SkinImageNames()) {
        // Under its exact name: a loose file would otherwise stand in for a missing entry.
        EXPECT_TRUE(packed.count(std::string(entry.name))) << entry.name << " is not in the skin pack";
        EXPECT_FALSE(ui::FindSkinImage(entry.group, entry.name).Empty()) << entry.name << " did not load";
    }
}

// ----- Frames

struct ArtFolderCase {
    // Also serves as the pack folder to open and as the tail of the test's name.
    const char* folder;
    int width, height;  // 150 pixels per inch of the folder's print size
};

// GoogleTest finds this by argument lookup and prints the folder name in its messages; without it
// the parameter would show up as raw bytes.
void PrintTo(const ArtFolderCase& art, std::ostream* out) { *out << art.folder; }

// Inherits the skip and the settings from DefaultArtTest, and runs each test once for every art
// folder.
class FrameArtTest : public DefaultArtTest, public ::testing::WithParamInterface<ArtFolderCase> {};

// The first pixel on the image's outermost rows and columns that is not fully opaque.
std::optional<platform::Point> FirstTranslucentEdgePixel(const imaging::Image& image) {
    const int w = image.Width(), h = image.Height();
    // The top byte of a pixel is its alpha, and only 0xFF counts as opaque; 0xFE is already
    // reported.
    auto opaque = [&](int x, int y) { return (image.PixelAt(x, y) >> 24) == 0xFF; };
    // Top and bottom rows are searched first, then the left and right columns, so the corners are
    // looked at twice. An empty image has no edge to search and would pass as opaque, which is why
    // the caller rejects empty frames beforehand.
    for (int x = 0; x < w; ++x) {
        if (!opaque(x, 0)) return platform::Point{x, 0};
        if (!opaque(x, h - 1)) return platform::Point{x, h - 1};
    }
    for (int y = 0; y < h; ++y) {
        if (!opaque(0, y)) return platform::Point{0, y};
        if (!opaque(w - 1, y)) return platform::Point{w - 1, y};
    }
    return std::nullopt;
}

TEST_P(FrameArtTest, EveryFrameIsLargeEnoughWithATransparentOpeningAndAnOpaqueBorder) {
    const ArtFolderCase& art = GetParam();
    int groupsOfEight = 0;
    // The groups come from 6X4 for every art folder, so a group missing from this folder shows up
    // as a pack with no names.
    for (const std::string& group : GroupFolders(Output / "6X4")) {
        const std::vector<std::string> names = PackNames(art.folder, group);
        EXPECT_GE(names.size(), 6u) << art.folder << "/" << group;
        // Adds 1 or 0. The count covers one art folder only, as each folder is a test run of its
        // own.
        groupsOfEight += names.size() >= 8;
        if (std::string_view(art.folder) != "6X4") {
            // The order is compared along with the names, so the same row means the same frame in
            // both folders.
            EXPECT_EQ(names, PackNames("6X4", group)) << art.folder << "/" << group << " and 6X4 hold other frames";
        }

        // The reader is for one thread: the entries are read in turn and decoded on all cores,
        // as ExtractEntryImage would decode them one by one.
        ASSERT_TRUE(archive::OpenPackArchive(art.folder, group + "//frame.pak")) << archive::LastArchiveError();
        std::vector<std::future<imaging::Image>> decoded;
        for (const std::string& name : names) {
            // Reading stays on this thread and finishes for the whole group before the pack is
            // closed. Each task gets its own copy of the name and takes over the bytes, so it
            // needs nothing from the reader.
            std::optional<Bytes> bytes = archive::ReadWholePackEntry(name);
            decoded.push_back(std::async(std::launch::async, [bytes = std::move(bytes), name] {
                // An entry that could not be read becomes an empty image, so it is reported by
                // name in the loop below along with those that do not decode.
                return bytes ? archive::DecodeEntryImage(*bytes, name) : imaging::Image();
            }));
        }
        // Safe to close while decoding is still going on, because the tasks hold their own bytes.
        archive::CloseAllPackArchives();

        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string where = std::string(art.folder) + "/" + group + ": " + names[i];
            EXPECT_TRUE(names[i].ends_with(".png")) << where;
            // Waits for this frame; results are collected in name order whatever order they finish
            // in. If the assertion below ends the test early, the destructors of the remaining
            // futures wait for their tasks.
            const imaging::Image frame = decoded[i].get();
            ASSERT_FALSE(frame.Empty()) << where << " does not decode";
            // Archive art comes back one column narrower than stored.
            EXPECT_GE(frame.Width(), art.width - 1) << where;
            EXPECT_GE(frame.Height(), art.height) << where;
            // For a frame 1199 x 1500 this is the pixel (599, 750). Only an alpha of exactly 0
            // passes, so a faint tint in the opening fails.
            EXPECT_EQ(frame.PixelAt(frame.Width() / 2, frame.Height() / 2) >> 24, 0u)
                << where << ": the opening is not transparent at the centre";
            const std::optional<platform::Point> hole = FirstTranslucentEdgePixel(frame);
            // The message dereferences `hole`, which is fine because GoogleTest evaluates it only
            // on failure, when there is a point.
            EXPECT_FALSE(hole) << where << ": the border is not opaque at (" << hole->x << ", " << hole->y << ")";
        }
    }
    EXPECT_GE(groupsOfEight, 2) << "fewer than two groups of at least eight frames";
}

// The sizes are the folder names times 150: 8X10 gives 8 x 150 = 1200 by 10 x 150 = 1500.
INSTANTIATE_TEST_SUITE_P(ArtFolders, FrameArtTest,
                         ::testing::Values(ArtFolderCase{"8X10", 1200, 1500}, ArtFolderCase{"10X8", 1500, 1200},
                                           ArtFolderCase{"4X6", 600, 900}, ArtFolderCase{"6X4", 900, 600}),
                         [](const ::testing::TestParamInfo<ArtFolderCase>& info) {
                             // Gives readable test names that end in Art8X10 and so on, in place
                             // of a running index.
                             return std::string("Art") + info.param.folder;
                         });

// ----- Images against the screens

// Columns and rows inside a hit rectangle (left + 1 .. right - 1, top + 1 .. bottom - 1) that
// an image of width x height drawn at `at` leaves bare, on each side.
struct Shortfall {
    // All zeros means nothing is bare. The same type holds what was measured and what is allowed,
    // in the order left, top, right, bottom.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The rectangle's edges are exclusive and the image's last column is at.x + width - 1. An image 50
// wide at x = 100 covers 100 to 149; with hit.left 99 and hit.right 151 the inside is 100 to 150,
// so left is 0 and right is 1. Overlap beyond the rectangle is cut to 0, so extra on one side
// never makes up for a gap on another.
Shortfall Uncovered(int width, int height, platform::Point at, platform::HitRect hit) {
    return {std::max(0, at.x - (hit.left + 1)), std::max(0, at.y - (hit.top + 1)),
            std::max(0, hit.right - 1 - (at.x + width - 1)), std::max(0, hit.bottom - 1 - (at.y + height - 1))};
}

TEST_F(DefaultArtTest, BackgroundsCoverTheirScreensAndButtonImagesTheirHitRectangles) {
    ui::LoadSkin();

    struct Background {
        ui::SkinGroup group;
        const char* name;
        int width, height;  // of the window it is drawn on
    };
    const Background backgrounds[] = {
        // clang-format off
        {ui::SkinGroup::Shared, "main_bg.png", 800, 600},          {ui::SkinGroup::Shared, "FramePhoto_bg.png", 800, 600},
        {ui::SkinGroup::Shared, "view_frames_bg.png", 800, 600},   {ui::SkinGroup::Shared, "view_projects_bg.png", 800, 600},
        {ui::SkinGroup::Shared, "options_bg.png", 800, 600},       {ui::SkinGroup::TextPopup, "pop_font_bg.png", 412, 413},
        // clang-format on
    };
    for (const Background& b : backgrounds) {
        const ui::SkinImage& image = ui::FindSkinImage(b.group, b.name);
        // Larger than the window is accepted; only a background that is too small leaves something
        // unpainted.
        EXPECT_GE(image.Width(), b.width)
            << b.name << ", " << image.Width() << " wide, leaves the window's right columns bare";
        EXPECT_GE(image.Height(), b.height)
            << b.name << ", " << image.Height() << " high, leaves the window's bottom rows bare";
    }

    struct Placed {
        const char* screen;
        ui::SkinGroup group;
        std::string_view image;
        platform::Point at;
        platform::HitRect hit;
        // Differs from `image` just for pressed buttons drawn in the normal image's size. Coverage
        // is measured with this one, while existence and allowance go by `image`.
        std::string_view sizedLike;  // the image whose size it is drawn in
    };
    std::vector<Placed> placed;
    const std::pair<const char*, const ui::ScreenLayout*> layouts[] = {
        {"options", &screens::OptionsLayout()},
        {"text pop-up", &screens::CaptionEditorLayout()},
    };
    for (const auto& [screen, layout] : layouts) {
        for (const ui::SkinButton& b : layout->buttons) {
            placed.push_back({screen, layout->skin, b.normalImage, b.position, b.hitRect, b.normalImage});
            // A button with this trait has its pressed picture fitted to the normal picture's
            // size, so measuring the pressed file's own size would test something the screen does
            // not draw.
            const bool normalSize = (b.traits & ui::PressedInNormalSize) != 0;
            placed.push_back({screen, layout->skin, b.pressedImage, b.position, b.hitRect,
                              normalSize ? b.normalImage : b.pressedImage});
        }
    }
    // The format buttons are not in a ScreenLayout; their places are worked out from the format
    // table, with one top edge shared by all.
    for (model::PrintFormat format : model::ButtonOrder) {
        const model::PrintFormatInfo& row = model::FormatRow(format);
        const platform::Point at{row.buttonLeft, model::FormatButtonTop};
        const platform::HitRect hit = model::FormatButtonHitRect(row);
        placed.push_back({"workspace", ui::SkinGroup::Workspace, row.buttonImage, at, hit, row.buttonImage});
        placed.push_back(
            {"workspace", ui::SkinGroup::Workspace, row.buttonSelectedImage, at, hit, row.buttonSelectedImage});
    }

    // What the skin's author left bare on purpose: the second step buttons are drawn one
    // pixel right of where their click range starts, and the last column of the updates
    // button's range lies under the support button's image.
    const std::map<std::string_view, Shortfall> allowed = {
        // clang-format off
        {"shrink_2.png", {1, 0, 0, 0}},   {"shrink_2_over.png", {1, 0, 0, 0}},
        {"rotation_2.png", {1, 0, 0, 0}}, {"rotate_2_over.png", {1, 0, 0, 0}},
        {"updates.png", {0, 0, 1, 0}},    {"updates_over.png", {0, 0, 1, 0}},
        // clang-format on
    };
    for (const Placed& p : placed) {
        const ui::SkinImage& size = ui::FindSkinImage(p.group, p.sizedLike);
        ASSERT_FALSE(ui::FindSkinImage(p.group, p.image).Empty()) << p.image << " on the " << p.screen << " screen";
        const Shortfall bare = Uncovered(size.Width(), size.Height(), p.at, p.hit);
        // Looked up by the image's own name. An image not in the table gets an allowance of zero
        // on all sides.
        const auto found = allowed.find(p.image);
        const Shortfall allowance = found == allowed.end() ? Shortfall{} : found->second;
        // The allowance is an upper limit per side: shrink_2.png may leave one column bare on the
        // left, so 0 or 1 passes and 2 fails, as does a bare column on its right.
        EXPECT_TRUE(bare.left <= allowance.left && bare.top <= allowance.top && bare.right <= allowance.right &&
                    bare.bottom <= allowance.bottom)
            << p.image << " on the " << p.screen << " screen, " << size.Width() << " x " << size.Height() << " at ("
            << p.at.x << ", " << p.at.y << "), leaves bare of " << p.hit.left << " < x < " << p.hit.right << ", "
            << p.hit.top << " < y < " << p.hit.bottom << ": " << bare.left << " column(s) on the left, " << bare.right
            << " on the right, " << bare.top << " row(s) at the top, " << bare.bottom << " at the bottom";
    }
}

}  // namespace
