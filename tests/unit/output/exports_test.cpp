// The save, wallpaper and e-mail buttons on the headless backend: the save dialog as the
// user sees it, the fallback file when it is dismissed, the wallpaper file and request, the
// e-mail hint's text, and the messages when a file cannot be written.
#include "output/exports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include "imaging/image.h"
#include "model/composition.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/settings.h"
#include "program/windows.h"
#include "unit/model/drawing_fixtures.h"

namespace output {
namespace {

namespace headless = platform::headless;
using drawing_fixtures::Rgb;
using drawing_fixtures::RgbAt;

// Distinct from black and white, so a wallpaper pixel of exactly this colour shows that the
// composition was really drawn.
constexpr platform::Colour Matte = platform::MakeColour(200, 40, 40);
constexpr platform::WindowId MainMenuWindow = 4242;  // only handed to the dialog as its owner

// Points the process-wide composition, settings and windows at a plain 6x4 creation and an install
// folder inside the test folder. Everything the save functions write therefore lands where Files()
// can list it.
class ExportsTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ForgetRenderCaches();
        // Fallback saves go here. The value carries its own trailing slash, matching the paths
        // Install() builds.
        program::Settings().installFolder = TestFolder() + "/install/";
        std::filesystem::create_directories(TestFolder() + "/install");
        // Differs from the fallback's thirty. A JPEG stores its quantisation tables, so a save
        // made with the wrong quality would differ in its bytes.
        program::Settings().jpegQuality = 90;
        program::Windows().mainMenu = MainMenuWindow;
        model::TheComposition() = model::Composition{};
        model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format6x4);  // 600 x 400 output
        model::TheComposition().matteColor = Matte;
    }
    // These objects outlive the test, so each goes back to its default before the base class
    // finishes. Otherwise the next test would start with this one's matte, owner window or install
    // folder.
    void TearDown() override {
        model::TheComposition() = model::Composition{};
        program::Windows() = program::ProgramWindows{};
        program::Settings() = program::ProgramSettings{};
        ForgetRenderCaches();
        HeadlessTest::TearDown();
    }

    std::string Install(const std::string& name) const { return TestFolder() + "/install/" + name; }

    // An ASSERT cannot be used in a function that returns a value, so a failed decode is recorded
    // with EXPECT and an empty image returned. The caller then carries on with its own checks.
    static imaging::Image Decoded(const std::string& path) {
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(path);
        EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
        return decoded.Ok() ? decoded.TakeValue() : imaging::Image();
    }
    // A file that cannot be read gives empty bytes and records no failure, so two missing files
    // would compare equal. Callers first assert that the reference file was written.
    static platform::Bytes Bytes(const std::string& path) {
        platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(path);
        return bytes.Ok() ? bytes.TakeValue() : platform::Bytes();
    }
    // Every file under the test folder, by path relative to it.
    std::set<std::string> Files() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(TestFolder())) {
            // is_regular_file() follows links, while pipes and folders are left out. relative()
            // resolves links too, so a link to a file is listed under its target's name and the
            // set merges the two.
            if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), TestFolder()));
        }
        return files;
    }
    // The three bytes are no picture, and their count serves as a mark: a file still three bytes
    // long was not overwritten. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    static void Touch(const std::string& path) { ASSERT_TRUE(platform::WriteFileReplacing(path, {1, 2, 3}).Ok()); }
};

TEST_F(ExportsTest, SaveDialogAsksWhereAndTheChosenFileGetsTheSettingsQuality) {
    const std::string chosen = TestFolder() + "/creation.jpg";
    headless::ExpectSaveFile(chosen);
    SaveAsJpg();

    // Message boxes are recorded in this list too, so a single entry also shows that a successful
    // save says nothing.
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    const headless::DialogRecord& dialog = headless::Dialogs()[0];
    EXPECT_EQ(dialog.kind, headless::DialogKind::SaveFile);
    EXPECT_EQ(dialog.title, "Save your photo creation");
    EXPECT_EQ(dialog.owner, MainMenuWindow);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, "JPG files");
    EXPECT_EQ(dialog.filters[0].pattern, "*.jpg");
    EXPECT_EQ(dialog.defaultExtension, "jpg");

    imaging::Image saved = Decoded(chosen);
    EXPECT_EQ(saved.Width(), 600);
    EXPECT_EQ(saved.Height(), 400);
    // The reference is rendered straight from the profile with the same settings. Comparing whole
    // files checks size and quality together, without allowing for JPEG loss.
    ASSERT_TRUE(RenderToFile(OutputProfile::SavedJpeg, TestFolder() + "/reference.jpg").Ok());
    EXPECT_EQ(Bytes(chosen), Bytes(TestFolder() + "/reference.jpg"));
}

TEST_F(ExportsTest, ChosenExistingFileIsReplacedWithoutAQuestion) {
    const std::string chosen = TestFolder() + "/old.jpg";
    Touch(chosen);
    headless::ExpectSaveFile(chosen);
    SaveAsJpg();
    // The old three bytes could not be decoded, so a width of 600 proves that the new picture took
    // their place.
    EXPECT_EQ(Decoded(chosen).Width(), 600);
    EXPECT_EQ(headless::Dialogs().size(), 1u) << "no question before replacing";
}

TEST_F(ExportsTest, HighResolutionSaveIsThreeTimesTheSize) {
    const std::string chosen = TestFolder() + "/big.jpg";
    headless::ExpectSaveFile(chosen);
    SaveHighResJpg();
    imaging::Image saved = Decoded(chosen);
    EXPECT_EQ(saved.Width(), 1800);
    EXPECT_EQ(saved.Height(), 1200);
}

TEST_F(ExportsTest, DismissedDialogSavesTheFirstFreeFallbackFileAtQualityThirty) {
    struct Case {
        std::set<int> present;
        int written;
    };
    // The last case leaves a gap: with 0 and 2 present the file must be number 1, not 3, so the
    // search takes the lowest free number rather than one past the highest.
    const Case cases[] = {{{}, 0}, {{0, 1}, 2}, {{0, 2}, 1}};
    // Kept outside the install folder, which the loop deletes on each pass.
    ASSERT_TRUE(RenderToFile(OutputProfile::QuickJpeg, TestFolder() + "/quick.jpg").Ok());
    for (const Case& c : cases) {
        // Without a fresh folder, FRAME_0.jpg written by the first case would still be there and
        // count as present in the later ones.
        std::filesystem::remove_all(TestFolder() + "/install");
        std::filesystem::create_directories(TestFolder() + "/install");
        for (int n : c.present) Touch(Install("FRAME_" + std::to_string(n) + ".jpg"));
        headless::ExpectSaveFile(headless::Cancel);
        SaveAsJpg();
        const std::string expected = Install("FRAME_" + std::to_string(c.written) + ".jpg");
        EXPECT_EQ(Bytes(expected), Bytes(TestFolder() + "/quick.jpg")) << expected;
        for (int n : c.present) EXPECT_EQ(Bytes(Install("FRAME_" + std::to_string(n) + ".jpg")).size(), 3u);
    }
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "the fallback is not announced";
}

// Cancelling drops the threefold size as well: the file is 600 x 400, not 1800 x 1200, and matches
// the ordinary save's fallback byte for byte.
TEST_F(ExportsTest, DismissedHighResolutionSaveWritesAStandardSizeFallback) {
    headless::ExpectSaveFile(headless::Cancel);
    SaveHighResJpg();
    imaging::Image saved = Decoded(Install("FRAME_0.jpg"));
    EXPECT_EQ(saved.Width(), 600);
    EXPECT_EQ(saved.Height(), 400);
    ASSERT_TRUE(RenderToFile(OutputProfile::QuickJpeg, TestFolder() + "/quick.jpg").Ok());
    EXPECT_EQ(Bytes(Install("FRAME_0.jpg")), Bytes(TestFolder() + "/quick.jpg"));
}

TEST_F(ExportsTest, SaveThatCannotBeWrittenNamesTheFileAndLeavesNothing) {
    const std::string chosen = TestFolder() + "/no such folder/creation.jpg";
    // Taken before the save, so a partly written or temporary file left behind by the failure
    // would show up as a difference.
    const std::set<std::string> before = Files();
    headless::ExpectSaveFile(chosen);
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    SaveAsJpg();
    std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(chosen), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("No such file or directory"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(Files(), before);
}

TEST_F(ExportsTest, AChosenFileThatIsNoPlainFileIsWrittenThroughOrRefusedNeverReplaced) {
    std::filesystem::create_directories(TestFolder() + "/pictures");
    std::filesystem::create_directories(TestFolder() + "/a folder");
    // No process opens this pipe for reading. An ordinary blocking open for writing would wait for
    // a reader forever, so the test also depends on the save returning with a refusal.
    ASSERT_EQ(mkfifo((TestFolder() + "/pipe.jpg").c_str(), 0600), 0);
    Touch(TestFolder() + "/pictures/real.jpg");
    // A relative link target is resolved from the link's own folder, so this reaches the real file
    // whatever the working directory is.
    std::filesystem::create_symlink("pictures/real.jpg", TestFolder() + "/link.jpg");
    struct Case {
        const char* name;
        const char* refusal;  // in the message; none: written
    };
    for (Case c : {Case{"link.jpg", nullptr}, Case{"pipe.jpg", "nothing reads"}, Case{"a folder", "is a folder"}}) {
        SCOPED_TRACE(c.name);
        const std::string chosen = TestFolder() + "/" + c.name;
        // symlink_status() looks at the link itself. Plain status() would report a regular file
        // both before and after, and miss a link that had been replaced by one.
        const std::filesystem::file_status before = std::filesystem::symlink_status(chosen);
        // Boxes accumulate over the loop: by the folder's turn the pipe's refusal is already
        // recorded, so that many are dropped from the front before counting.
        const std::size_t earlier = headless::MessageBoxes().size();
        headless::ExpectSaveFile(chosen);
        if (c.refusal) headless::ExpectMessageBox(platform::MessageAnswer::Ok);
        SaveHighResJpg();
        std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(earlier));
        if (c.refusal) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(chosen), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(c.refusal), std::string::npos) << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(std::filesystem::symlink_status(chosen).type(), before.type());
    }
    // The high-resolution width, 3 x 600, read from the link's target shows that the save went
    // through the link.
    EXPECT_EQ(Decoded(TestFolder() + "/pictures/real.jpg").Width(), 1800);
    // One name is enough: the link resolves to the real file, and the pipe and folder are not
    // regular files. Any leftover temporary file would add another.
    EXPECT_EQ(Files(), (std::set<std::string>{"pictures/real.jpg"}));
}

TEST_F(ExportsTest, WallpaperIsAStandardSizeBmpInTheUsersDataFolderAndIsSet) {
    SetWallpaper();
    const std::string path = platform::UserDataFolder() + "/FrameWallpaper.bmp";
    EXPECT_EQ(WallpaperPath(), path);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It makes sure the wallpaper goes under the test folder and not into the real user's data.
    EXPECT_EQ(path.rfind(TestFolder() + "/data/", 0), 0u) << path;
    const platform::Bytes bytes = Bytes(path);
    // Guards the next check, which would otherwise step past the end of an empty or one-byte file.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
    imaging::Image wallpaper = Decoded(path);
    EXPECT_EQ(wallpaper.Width(), 600);
    EXPECT_EQ(wallpaper.Height(), 400);
    // The centre of the 600 x 400 picture. BMP loses nothing here, so the matte can be compared
    // exactly.
    EXPECT_EQ(RgbAt(wallpaper, 300, 200), Rgb(Matte));
    EXPECT_EQ(headless::WallpapersSet(), std::vector<std::string>{path});
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ExportsTest, WallpaperThatCannotBeWrittenIsReportedAndNotSet) {
    // A folder where the picture belongs: the new file cannot take its name.
    std::filesystem::create_directories(WallpaperPath());
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    SetWallpaper();
    std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(WallpaperPath()), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(headless::WallpapersSet().empty()) << "an older picture under that name is not shown";
}

TEST_F(ExportsTest, EmailHintShowsItsTextAndChangesNoFile) {
    Touch(Install("FRAME_0.jpg"));
    // Holds install/FRAME_0.jpg, so a removal would be noticed as well as an addition. Only names
    // are compared, not contents.
    const std::set<std::string> before = Files();
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    EmailHint();
    std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Morvanta Copy to Clipboard");
    // The hint has no owner even though the fixture sets a main menu window, unlike the save
    // dialog, which is owned by it.
    EXPECT_EQ(boxes[0].owner, platform::NoWindow);
    EXPECT_EQ(boxes[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(boxes[0].text,
              "To email a copy of your Quillory Photo Creation, use the Save as JPG button to save a copy of your "
              "Quillory Photo Creation to your computer’s hard disk drive.  Once stored as a file on your "
              "computer, you can then “attach” or “insert” the files into your email message for sending.  "
              "Saving your Quillory Photo Creation as a JPG file also has the benefit of you being able to attach "
              "several creations to a single email message.  And lastly, you can adjust the size of your saved "
              "creations by changing the JPG compression ratio on the Options page.");
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(headless::Dialogs().size(), 1u);
}

}  // namespace
}  // namespace output
