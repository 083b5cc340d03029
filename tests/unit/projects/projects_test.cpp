/*
 * Saves and reopens projects in a temporary install folder and compares files, settings, message
 * boxes and the creation in memory. The fixture's MakeCreation fills the program-wide composition,
 * SaveAs sets the current project number and calls SaveProject, and LoadProject or OpenProject
 * reads a file back into that same composition. Because both directions share this state, tests
 * change or empty it between saving and loading; otherwise old values could pass for loaded ones.
 * Where a message box is due, its answer is queued before the call that raises it.
 */
#include "projects/projects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

#include "archive/byte_reader.h"
#include "platform/services.h"
#include "projects/project_file.h"
#include "unit/imaging/picture_fixtures.h"
#include "unit/projects/project_fixture.h"

namespace projects {
namespace {

using model::Composition;
using model::PrintFormat;
using model::TheComposition;
using platform::Bytes;
using projecttest::ReadBytes;

// Returns nullopt when the setting cannot be read, so a test can tell a setting that was not
// written from one holding 0.
std::optional<std::int32_t> Setting(const std::string& name) {
    std::int32_t value = 0;
    if (!platform::ReadSettingNumber(name, value)) return std::nullopt;
    return value;
}

// Lists the pixels row by row without the image's width or height, so sizes need their own check
// where they matter.
std::vector<std::uint32_t> PixelsOf(const imaging::Image& image) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.PixelAt(x, y));
    return pixels;
}

class ProjectsTest : public projecttest::ProjectTest {
protected:
    // Serves as a snapshot of the creation, but covers just what a project file stores. Images and
    // the selected caption are not part of it, so tests that must prove nothing changed compare
    // those separately.
    Bytes CurrentProjectBytes() { return WriteProjectFile(ProjectFromComposition(TheComposition())); }
    std::vector<std::string> MyFramesListing() {
        auto listing = platform::ListFolder(install + "MyFrames");
        std::vector<std::string> names = listing ? *listing : std::vector<std::string>();
        // Folder listings come in no fixed order; sorting lets the tests compare them with a
        // literal list. A folder that cannot be listed counts as empty.
        std::sort(names.begin(), names.end());
        return names;
    }
    void SaveAs(std::int32_t number) {
        program::TheProjectState().currentProjectNumber = number;
        SaveProject();
    }
};

TEST_F(ProjectsTest, ProjectSevenWritesItsFileItsPictureAndTheTwoSettings) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    // The counter is 42 and the project 7, so the two settings checked at the end cannot be
    // swapped without the test noticing.
    program::Settings().frameCounter = 42;
    SaveAs(7);

    EXPECT_EQ(MyFramesListing(), (std::vector<std::string>{"frame_00007.jpg", "frame_00007.qlp"}));
    const Bytes file = ReadBytes(MyFrames("frame_00007.qlp"));
    EXPECT_EQ(file.size(), 29012u);
    // The composition is serialised again after the save, so this also shows that saving left the
    // stored fields as they were.
    EXPECT_EQ(file, CurrentProjectBytes());
    platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(MyFrames("frame_00007.jpg"));
    ASSERT_TRUE(picture.Ok()) << picture.ErrorMessage();
    EXPECT_EQ(picture.Value().Width(), 600);
    EXPECT_EQ(picture.Value().Height(), 400);
    // The new picture is the main menu's preview.
    EXPECT_EQ(PixelsOf(program::TheProjectState().projectPreview), PixelsOf(picture.Value()));
    EXPECT_EQ(Setting("CurrentFrame"), 42);
    EXPECT_EQ(Setting("KVCurrentProject"), 7);
}

TEST_F(ProjectsTest, SavesThatMustNotHappenWriteNothing) {
    InstallOakGroup({"6X4"});
    // A creation without a photo, and one whose number would read back as another project's.
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    // The photo is removed after MakeCreation, which needs one to succeed. This save must be
    // silent: the single message box counted at the end belongs to the second save.
    TheComposition().photoImage = imaging::Image();
    SaveAs(3);
    // Not even the folder may exist, so the refusal has to come before anything is created.
    EXPECT_FALSE(platform::FileExists(install + "MyFrames"));
    EXPECT_FALSE(platform::FileExists(platform::SettingsFilePath()));

    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    platform::headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    // Six digits do not survive the way back: the name would be frame_100000.qlp, and the five
    // characters read from it give 10000.
    SaveAs(100000);
    EXPECT_FALSE(platform::FileExists(install + "MyFrames"));
    EXPECT_FALSE(platform::FileExists(platform::SettingsFilePath()));
    ASSERT_EQ(platform::headless::MessageBoxes().size(), 1u);
    EXPECT_NE(platform::headless::MessageBoxes()[0].text.find("99999"), std::string::npos);
}

// Taking a number makes the stored next number the current one and stores the one after it. With
// no setting yet the first creation gets 0, and 1 is stored.
TEST_F(ProjectsTest, NewCreationsTakeNumbersThatOnlyGrow) {
    TakeNextProjectNumber();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 0);
    EXPECT_EQ(program::TheProjectState().nextProjectNumber, 1);
    EXPECT_EQ(Setting("KVNextProject"), 1);
    TakeNextProjectNumber();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 1);
    EXPECT_EQ(Setting("KVNextProject"), 2);
    // The first save of the new creation writes the current project, not the numbering.
    EXPECT_EQ(Setting("KVCurrentProject"), std::nullopt);

    // Memory still holds 2 as the next number at this point. Getting 41 shows that the setting is
    // read again on each call.
    ASSERT_TRUE(platform::WriteSettingNumber("KVNextProject", 41).Ok());
    TakeNextProjectNumber();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 41);
    EXPECT_EQ(Setting("KVNextProject"), 42);
}

TEST_F(ProjectsTest, ProjectNumbersAreReadFromTheFiveCharactersAfterFrame) {
    // The five characters are parsed like a C number: leading blanks and a sign are accepted, and
    // parsing stops at the first character that does not belong. "  42x" gives 42, "+12.q" gives
    // 12, and text without digits gives 0.
    struct Case {
        const char* name;
        std::int32_t number;
    } cases[] = {
        // clang-format off
        {"frame_00007.qlp", 7}, {"frame_12345.qlp", 12345}, {"frame_100000.qlp", 10000},
        {"frame_  42x.qlp", 42}, {"frame_-0005.qlp", -5}, {"frame_+12.qlp", 12},
        {"frame_abcde.qlp", 0}, {"frame_", 0}, {"", 0},
        // clang-format on
    };
    for (const Case& test : cases) EXPECT_EQ(ProjectNumberFromName(test.name), test.number) << test.name;
    EXPECT_EQ(ProjectFileName(7), "frame_00007.qlp");
    // Five digits are a minimum width, not a cut: a longer number is written in full, which is why
    // ProjectNumberFits has to be asked before saving.
    EXPECT_EQ(PictureFileName(123456), "frame_123456.jpg");
    EXPECT_TRUE(ProjectNumberFits(99999));
    EXPECT_TRUE(ProjectNumberFits(0));
    EXPECT_FALSE(ProjectNumberFits(100000));
}

TEST_F(ProjectsTest, AReopenedProjectIsTheCreationThatWasSaved) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    MakeCreation(PrintFormat::Format5x7, WritePhoto());
    const std::vector<std::uint32_t> photoPixels = PixelsOf(TheComposition().photoImage);
    SaveAs(3);
    const Bytes saved = ReadBytes(MyFrames("frame_00003.qlp"));

    // Something else is being edited when the project is reopened.
    Composition& composition = TheComposition();
    // Images, captions, format, matte and selection are all made to differ from the saved project,
    // so each value checked after loading must come from the load.
    model::ReleaseImages(composition);
    model::ClearCaptions(composition);
    model::ApplyFormat(composition, PrintFormat::Format6x4);
    composition.matteColor = 0;
    composition.selectedCaption = 0;
    ASSERT_TRUE(LoadProject("frame_00003.qlp"));

    EXPECT_EQ(composition.printFormat, PrintFormat::Format5x7);
    // A 5x7 picture 400 high is 285.7 wide, and the canvas takes 286. The canvas frame has that
    // width too, although the art in the pack is just 40 wide.
    EXPECT_EQ(composition.canvasWidth, 286);
    EXPECT_EQ(composition.canvasHeight, 400);
    EXPECT_EQ(composition.canvasFrame.Width(), 286);
    // Reopening gives the float nearest to 1.1, not the double set before. Writing it again yields
    // the same float, so the byte comparison at the end still holds.
    EXPECT_EQ(composition.photoScale, 1.100000023841858);
    EXPECT_EQ(composition.matteColor, 0x00336699u);
    EXPECT_EQ(PixelsOf(composition.photoImage), photoPixels);
    EXPECT_EQ(composition.captionCount, 2);
    // The selection is not restored: it was 0 before the load and must be cleared.
    EXPECT_EQ(composition.selectedCaption, -1);
    // Every format has its art again, one column narrower than stored.
    const std::pair<PrintFormat, int> widths[] = {
        {PrintFormat::Format8x10, 79},   {PrintFormat::Format8_5x11, 79}, {PrintFormat::Format10x8, 99},
        {PrintFormat::Format11x8_5, 99}, {PrintFormat::Format4x6, 39},    {PrintFormat::Format5x7, 39},
        {PrintFormat::Format6x4, 59},    {PrintFormat::Format7x5, 59},
    };
    // Formats share art folders: 8x10 and 8.5x11 both use the 80-wide 8X10 art and so both get 79,
    // while 4x6 and 5x7 share the 40-wide art and get 39.
    for (auto [format, width] : widths) {
        EXPECT_EQ(model::FrameImage(composition, format).Width(), width) << model::CodeOf(format);
    }
    // The 4x6 art loaded, so the group is open for the frame buttons.
    ASSERT_EQ(archive::EntryNameList().count, 2);
    // The pack stores Oak.png first, yet it is row 1 here, so the list does not follow pack order.
    // That row matches the frame index 1 set by MakeCreation.
    EXPECT_STREQ(archive::EntryNameList().Row(1), "Oak.png");

    // Saving the reopened project unchanged must reproduce the file byte for byte, so repeated
    // opening and saving does not drift.
    SaveAs(3);
    EXPECT_EQ(ReadBytes(MyFrames("frame_00003.qlp")), saved);
}

// The file holds the path of the untouched photo and two flags; loading decodes that photo and
// mirrors it again. If the mirrored pixels were written to the photo as well, the flags would flip
// them a second time on reopening.
TEST_F(ProjectsTest, AFlippedPhotoIsStoredUnflippedAndReopensMirrored) {
    InstallOakGroup({"6X4"});
    const std::string photo = WritePhoto();
    const Bytes photoFile = ReadBytes(photo);
    struct Case {
        bool horizontal;
        bool vertical;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& test : cases) {
        // The second case expects a horizontal flag of 0 although the first case ended with 1, so
        // MakeCreation has to start again from an unflipped photo.
        MakeCreation(PrintFormat::Format6x4, photo);
        if (test.horizontal) model::FlipPhoto(TheComposition(), model::FlipDirection::Horizontal);
        if (test.vertical) model::FlipPhoto(TheComposition(), model::FlipDirection::Vertical);
        // Taken after flipping, so this is what the user sees; the reopened photo must match it
        // pixel for pixel.
        const std::vector<std::uint32_t> shown = PixelsOf(TheComposition().photoImage);
        SaveAs(1);

        platform::Result<ProjectFile> file = ReadProjectFile(ReadBytes(MyFrames("frame_00001.qlp")));
        ASSERT_TRUE(file.Ok()) << file.ErrorMessage();
        EXPECT_EQ(file.Value().header.photoFile, photo);
        EXPECT_EQ(file.Value().header.flipHorizontal, test.horizontal ? 1 : 0);
        EXPECT_EQ(file.Value().header.flipVertical, test.vertical ? 1 : 0);
        EXPECT_EQ(ReadBytes(photo), photoFile);  // the photo itself is never rewritten

        // Without this the mirrored photo from before the save would still be in memory and could
        // pass for the reloaded one.
        model::ReleaseImages(TheComposition());
        ASSERT_TRUE(LoadProject("frame_00001.qlp"));
        EXPECT_EQ(PixelsOf(TheComposition().photoImage), shown) << test.horizontal << test.vertical;
    }
}

// A project's number comes from its file name, so a renamed file opens as 9 although it was saved
// as 7. Loading also copies that number into the frame counter, which the following save writes to
// CurrentFrame.
TEST_F(ProjectsTest, ARenamedProjectOpensUnderItsNewNumberAndSavesThere) {
    InstallOakGroup({"6X4"});
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    SaveAs(7);
    std::filesystem::rename(MyFrames("frame_00007.qlp"), MyFrames("frame_00009.qlp"));
    // With the old picture gone, the final listing proves that the save wrote under 9 and did not
    // bring any file numbered 7 back.
    std::filesystem::remove(MyFrames("frame_00007.jpg"));
    ASSERT_TRUE(platform::WriteSettingNumber("KVNextProject", 12).Ok());

    ASSERT_TRUE(LoadProject("frame_00009.qlp"));
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 9);
    // The next number is read from the setting and stays at 12; opening a project does not use one
    // up.
    EXPECT_EQ(program::TheProjectState().nextProjectNumber, 12);
    EXPECT_EQ(program::Settings().frameCounter, 9);
    EXPECT_EQ(Setting("KVCurrentProject"), 9);
    SaveProject();
    EXPECT_EQ(MyFramesListing(), (std::vector<std::string>{"frame_00009.jpg", "frame_00009.qlp"}));
    EXPECT_EQ(Setting("CurrentFrame"), 9);
}

TEST_F(ProjectsTest, FramesThatDoNotLoadLeaveTheirFormatsWithoutAFrame) {
    InstallOakGroup({"8X10", "10X8", "6X4"});  // no 4X6 art for this group
    MakeCreation(PrintFormat::Format4x6, WritePhoto());
    SaveAs(2);
    // Gives each format a small placeholder image, so a format whose art fails to load must have
    // it cleared rather than keep a stale frame.
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        model::SetFrameImage(TheComposition(), format, fixtures::SolidImage(5, 5, 0xFFFFFFFFu));
    }

    ASSERT_TRUE(LoadProject("frame_00002.qlp"));
    const Composition& composition = TheComposition();
    EXPECT_TRUE(model::FrameImage(composition, PrintFormat::Format4x6).Empty());
    // 5x7 takes its art from the same 4X6 folder, so both formats go without. The canvas frame is
    // empty because the project itself is 4x6.
    EXPECT_TRUE(model::FrameImage(composition, PrintFormat::Format5x7).Empty());
    EXPECT_TRUE(composition.canvasFrame.Empty());
    EXPECT_EQ(model::FrameImage(composition, PrintFormat::Format6x4).Width(), 59);
    EXPECT_EQ(model::FrameImage(composition, PrintFormat::Format10x8).Width(), 99);
    // Without the 4x6 art the group is not opened: no frame list, no index built.
    EXPECT_EQ(archive::EntryNameList().count, 0);
    EXPECT_FALSE(platform::FileExists(install + "6X4/Oak/TAGS"));
}

// The number is taken from the name before the file is found to be missing, so 44 becomes current
// in memory and in the settings. A caller that wants the old numbers back must restore them
// itself, as the test for damaged projects does.
TEST_F(ProjectsTest, AMissingProjectFailsQuietlyAfterTakingItsNumber) {
    ASSERT_TRUE(platform::WriteSettingNumber("KVNextProject", 50).Ok());
    const LoadReport report = OpenProject("frame_00044.qlp");
    EXPECT_EQ(report.outcome, LoadOutcome::Missing);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 44);
    EXPECT_EQ(program::TheProjectState().nextProjectNumber, 50);
    EXPECT_EQ(program::Settings().frameCounter, 44);
    EXPECT_EQ(Setting("KVCurrentProject"), 44);
}

TEST_F(ProjectsTest, DamagedProjectsAreRefusedAndChangeNothing) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    MakeCreation(PrintFormat::Format8x10, WritePhoto());
    SaveAs(5);
    const Bytes intact = ReadBytes(MyFrames("frame_00005.qlp"));
    // The creation being edited differs from the file in every way that could show.
    Composition& composition = TheComposition();
    model::ApplyFormat(composition, PrintFormat::Format6x4);
    composition.matteColor = 0x00010203;
    composition.selectedCaption = 1;
    ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 4).Ok());
    // Three different numbers make each source visible: 8 is current in memory, 4 is in the
    // settings, and the file to be opened is 6.
    program::TheProjectState().currentProjectNumber = 8;
    const Bytes before = CurrentProjectBytes();
    // Keeps the addresses of the image data, not copies. Equal addresses later show that the
    // images were not replaced, not even by ones with equal pixels.
    const imaging::Image::Impl* photo = composition.photoImage.Internal();
    const imaging::Image::Impl* canvasFrame = composition.canvasFrame.Internal();

    // Writes a raw 32-bit pattern, which also allows float values: 0x7F800000 is infinity and
    // 0x7FC00000 is a quiet NaN.
    auto put = [](Bytes& bytes, std::size_t offset, std::uint32_t value) {
        archive::ByteWriter writer;
        writer.U32(value);
        std::memcpy(&bytes[offset], writer.Data().data(), 4);
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"header only", [](Bytes& b) { b.resize(812); }, "812 bytes long"},
        {"a byte too many", [](Bytes& b) { b.push_back(0); }, "29013 bytes long"},
        {"photo path without its end", [](Bytes& b) { std::memset(&b[255], 'p', 257); }, "photo path"},
        {"unknown format", [&](Bytes& b) { put(b, 512, 3); }, "print format 3"},
        {"scale not finite", [&](Bytes& b) { put(b, 524, 0x7F800000u); }, "photo size"},
        {"angle not a number", [&](Bytes& b) { put(b, 808, 0x7FC00000u); }, "photo angle"},
    };
    for (const Case& test : cases) {
        // Message boxes pile up over the cases, so each case compares with the count before it and
        // expects exactly one more.
        const std::size_t shown = platform::headless::MessageBoxes().size();
        Bytes damaged = intact;
        test.damage(damaged);
        ASSERT_TRUE(platform::WriteFileReplacing(MyFrames("frame_00006.qlp"), damaged).Ok());
        // Must be taken before OpenProject, which changes the numbers even when it refuses the
        // file. Restoring them at the end of the case also gives the next case the same start of 8
        // and 4.
        const ProjectNumbers numbers = CurrentProjectNumbers();
        platform::headless::ExpectMessageBox(platform::MessageAnswer::Ok);

        const LoadReport report = OpenProject("frame_00006.qlp");
        EXPECT_EQ(report.outcome, LoadOutcome::Damaged) << test.name;
        EXPECT_NE(report.reason.find(test.reason), std::string::npos) << test.name << ": " << report.reason;
        ASSERT_EQ(platform::headless::MessageBoxes().size(), shown + 1) << test.name;
        EXPECT_NE(platform::headless::MessageBoxes().back().text.find("frame_00006.qlp"), std::string::npos);
        EXPECT_EQ(CurrentProjectBytes(), before) << test.name;
        EXPECT_EQ(composition.printFormat, PrintFormat::Format6x4);
        EXPECT_EQ(composition.selectedCaption, 1);
        EXPECT_EQ(composition.photoImage.Internal(), photo);
        EXPECT_EQ(composition.canvasFrame.Internal(), canvasFrame);
        // The number moved to the file's, as for any project that fails to open...
        EXPECT_EQ(program::TheProjectState().currentProjectNumber, 6);
        // ...and a caller that must not keep that puts it back.
        RestoreProjectNumbers(numbers);
        // The two values were different before the call, so both the number in memory and the
        // stored one have to be restored, each to its own value.
        EXPECT_EQ(program::TheProjectState().currentProjectNumber, 8);
        EXPECT_EQ(Setting("KVCurrentProject"), 4);
    }
}

// A project's name in MyFrames, and the photo path inside a project, may name anything: a
// FIFO, a device, a folder, a huge sparse file. Each is refused at once (the alarm ends a
// test that would otherwise wait for ever), with a message naming the file, and nothing of
// the creation changes; a photo that is no file leaves the reopened project without it.
TEST_F(ProjectsTest, ProjectsAndPhotosThatAreNotRegularFilesAreRefusedAtOnce) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    MakeCreation(PrintFormat::Format8x10, WritePhoto());
    SaveAs(5);
    const Bytes before = CurrentProjectBytes();
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here, so its type has to be noticed without such a wait.
    ASSERT_EQ(mkfifo(MyFrames("frame_00011.qlp").c_str(), 0600), 0);
    std::filesystem::create_directory(MyFrames("frame_00012.qlp"));
    std::filesystem::create_symlink("/dev/zero", MyFrames("frame_00013.qlp"));
    // Sparse, so it claims 2^30 = 1073741824 bytes while taking up hardly any disk space. The
    // reason must quote that size.
    fixtures::WriteSparseFile(MyFrames("frame_00014.qlp"), std::uint64_t{1} << 30);
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"frame_00011.qlp", "it is a pipe (FIFO), not a file"},
        {"frame_00012.qlp", "it is a folder, not a file"},
        {"frame_00013.qlp", "it is a device, not a file"},
        {"frame_00014.qlp", "1073741824 bytes long"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        const std::size_t shown = platform::headless::MessageBoxes().size();
        platform::headless::ExpectMessageBox(platform::MessageAnswer::Ok);
        alarm(10);
        const LoadReport report = OpenProject(test.file);
        alarm(0);
        // The exact outcome is left open; what counts is that the project is not loaded and that
        // the reason names what was found.
        EXPECT_NE(report.outcome, LoadOutcome::Loaded);
        EXPECT_NE(report.reason.find(test.reason), std::string::npos) << report.reason;
        ASSERT_EQ(platform::headless::MessageBoxes().size(), shown + 1);
        EXPECT_NE(platform::headless::MessageBoxes().back().text.find(test.file), std::string::npos);
        EXPECT_EQ(CurrentProjectBytes(), before);
    }

    // The saved project's photo replaced by a FIFO: the project opens, without a photo.
    const std::string photo = TheComposition().photoFile;
    // mkfifo fails on a path that exists, so the photo has to go first.
    std::filesystem::remove(photo);
    ASSERT_EQ(mkfifo(photo.c_str(), 0600), 0);
    alarm(10);
    EXPECT_TRUE(LoadProject("frame_00005.qlp"));
    alarm(0);
    EXPECT_TRUE(TheComposition().photoImage.Empty());
    // The path is kept although no photo could be loaded, so saving this project again would not
    // lose the reference.
    EXPECT_EQ(TheComposition().photoFile, photo);
}

// A project file needs 29012 bytes, so a 4096-byte limit makes the write fail partway. The old
// project and picture must both survive, because a new version of one beside an old version of the
// other would no longer match.
TEST_F(ProjectsTest, ASaveThatFailsMidwayKeepsThePreviousVersionWhole) {
    InstallOakGroup({"6X4"});
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    SaveAs(7);
    const Bytes oldProject = ReadBytes(MyFrames("frame_00007.qlp"));
    const Bytes oldPicture = ReadBytes(MyFrames("frame_00007.jpg"));
    ASSERT_EQ(oldProject.size(), 29012u);

    // The disk fills up during the next save: no file may grow past 4 KiB.
    model::SetMatte(TheComposition(), 0x00FF0000);
    TheComposition().photoOffsetX = 99;
    platform::headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers the soft limit alone; an unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error instead, which SaveProject can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveProject();
    // The limit holds for the whole process, so it is lifted before the assertions: a failing
    // ASSERT leaves the test at once and would otherwise carry the limit into later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(platform::headless::MessageBoxes().size(), 1u);
    EXPECT_NE(platform::headless::MessageBoxes()[0].text.find(MyFrames("frame_00007.qlp")), std::string::npos)
        << platform::headless::MessageBoxes()[0].text;
    EXPECT_EQ(ReadBytes(MyFrames("frame_00007.qlp")), oldProject);
    EXPECT_EQ(ReadBytes(MyFrames("frame_00007.jpg")), oldPicture);
    EXPECT_EQ(MyFramesListing(), (std::vector<std::string>{"frame_00007.jpg", "frame_00007.qlp"}));  // no leftovers
    ASSERT_TRUE(LoadProject("frame_00007.qlp"));
    // 7 is the offset from the first save. The 99 set before the failed save was in memory only
    // and is replaced by the load.
    EXPECT_EQ(TheComposition().photoOffsetX, 7);
}

}  // namespace
}  // namespace projects
