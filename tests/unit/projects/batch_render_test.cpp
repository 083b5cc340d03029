// quillory-render's batch framing, run as a separate program from the output folder: each
// photo's picture is byte for byte what the tool renders for a project of that photo, placed
// as a new creation places it or fitted to the opening; names that collide or would overwrite a
// photo get a number; a photo that fails is reported and the rest are framed; a wrong command
// line is explained and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "model/photo_fit.h"
#include "projects/project_file.h"
#include "projects/projects.h"
#include "unit/projects/project_fixture.h"

namespace projects {
namespace {

namespace fs = std::filesystem;
using model::PrintFormat;
using projecttest::ReadBytes;

// What one run of the tool left behind: its exit status, or -1 when the command did not exit
// normally, and the full text of its two output streams.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Installs the art, runs the built tool through the shell and makes the reference pictures. A
// batch picture is compared with a second run of the same tool on a project file, so no stored
// pictures are needed.
class BatchRenderTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
        // Art larger than the standard outputs of its folders, as the real art is, so that the
        // renderer reduces it; the Oak art is smaller and is drawn enlarged.
        for (const char* folder : {"6X4", "4X6"}) {
            // The art follows the folder's orientation: 900 by 600 for 6X4, 600 by 900 for 4X6.
            // The 5x7 and 7x5 cases use this group too, although it is installed only in these two
            // folders, so those formats have to take their art from here.
            const bool landscape = std::string(folder) == "6X4";
            ziptest::ZipArchive pack;
            pack.entries.push_back({.name = "Gold.png",
                                    .data = projecttest::Png(projecttest::FrameArt(landscape ? 900 : 600,
                                                                                   landscape ? 600 : 900, 0xFFD0A040u)),
                                    .deflate = true});
            // The folder name is the group and the pack entry is the frame, so this art is
            // "Large/Gold" on the command line.
            const fs::path group = fs::path(install) / folder / "Large";
            fs::create_directories(group);
            const platform::Bytes zip = ziptest::BuildZip(pack);
            std::ofstream(group / "frame.pak", std::ios::binary)
                .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        }
        // The tool refuses an output folder that does not exist, so it is made before any run.
        outputs = TestFolder() + "/framed";
        fs::create_directories(outputs);
    }

    // Single quotes keep the shell from splitting or expanding the text. The text must not contain
    // a single quote itself, as that would end the quoting early.
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    // Gives an empty string for a file that cannot be opened, the same as for an empty one.
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ToolRun Tool(const std::vector<std::string>& arguments) {
        const std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/quillory-render";
        // Only a non-fatal check is possible here, because ASSERT_TRUE returns without a value and
        // this function returns a ToolRun.
        EXPECT_TRUE(platform::FileExists(tool)) << "build the quillory-render target first";
        std::string command = Quote(tool) + " --install-folder " + Quote(install);
        for (const std::string& argument : arguments) command += " " + Quote(argument);
        // Each run overwrites these two files. Their text is copied into the ToolRun before
        // returning, so an earlier result stays valid when SingleRender runs the tool again.
        const std::string out = TestFolder() + "/tool.out";
        const std::string err = TestFolder() + "/tool.err";
        command += " > " + Quote(out) + " 2> " + Quote(err);
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }

    // What the tool renders for a project of the photo in the frame and format, the photo
    // placed as a new creation places it or, with `fit`, fitted to the opening as key F fits it.
    platform::Bytes SingleRender(const std::string& photo, const std::string& group, const std::string& frame,
                                 PrintFormat format, const std::string& profile, bool fit) {
        // The composition is shared by the whole process, so it is reset first; otherwise the
        // photo, frame or placement of the previous call could carry over into this project.
        model::Composition& composition = model::TheComposition();
        composition = model::Composition();
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(photo);
        EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
        EXPECT_EQ(model::SetPhoto(composition, decoded.TakeValue(), photo), model::SetPhotoResult::Taken);
        composition.groupName = group;
        composition.frameName = frame;
        // The art is looked up in the folder the format's row names, which need not be called
        // after the format itself.
        const std::string artFolder(model::FormatRow(format).artFolder);
        model::SetFrameImage(composition, format, catalogue::LoadFrameImage(artFolder, group, frame));
        model::ApplyFormat(composition, format);
        // The fit comes after the frame image and the format are set, because the opening it fits
        // the photo to depends on them.
        if (fit) {
            EXPECT_TRUE(model::FitPhotoToOpening(composition));
        }
        const std::string project = TestFolder() + "/single.qlp";
        EXPECT_TRUE(platform::WriteFileReplacing(project, WriteProjectFile(ProjectFromComposition(composition))).Ok());
        const std::string output = TestFolder() + "/single.out";
        // The profile and the quality have to match the batch run, or the encoded bytes would
        // differ even for the same picture. The name single.out says nothing of an image type, so
        // the type cannot come from the extension here.
        const ToolRun run = Tool({"--profile", profile, "--quality", "85", project, output});
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadBytes(output);
    }

    std::string outputs;
};

TEST_F(BatchRenderTest, EachPictureIsTheToolsRenderOfAProjectOfThatPhoto) {
    fs::create_directories(TestFolder() + "/other");
    // The order matters: pictures are named in the order of the photos, so the first photo.png
    // gives "photo" and the one from the other folder gives "photo-2". The three shapes, wide,
    // tall and square, exercise the placement differently.
    const std::vector<std::string> photos = {
        WritePhoto("photo.png", 90, 60), WritePhoto("tall.png", 50, 80),
        WritePhoto("other/photo.png", 70, 70),  // the same name from another folder
    };
    struct Case {
        // May leave out the extension or differ in case, as "Large/gold.png" does, while entry
        // holds the exact name in the pack that SingleRender needs. In the same way formatName may
        // be written "5X7".
        const char* frame;  // as --frame names it
        const char* group;
        const char* entry;
        PrintFormat format;
        const char* formatName;
        const char* profile;
        const char* extension;
        bool fit;
    } const cases[] = {
        {"Large/Gold", "Large", "Gold.png", PrintFormat::Format6x4, "6x4", "saved", ".jpg", false},
        {"Large/gold.png", "Large", "Gold.png", PrintFormat::Format5x7, "5X7", "highres", ".jpg", false},
        {"Oak/Oak.png", "Oak", "Oak.png", PrintFormat::Format8_5x11, "8.5x11", "wallpaper", ".bmp", false},
        {"Large/Gold", "Large", "Gold.png", PrintFormat::Format7x5, "7x5", "saved", ".jpg", true},
        {"Oak/Oak", "Oak", "Oak.png", PrintFormat::Format4x6, "4x6", "highres", ".jpg", true},
    };
    for (const Case& test : cases) {
        const std::string where =
            std::string(test.frame) + " " + test.formatName + " " + test.profile + (test.fit ? " fitted" : "");
        // Emptied for each case: pictures left from the one before could pass for new ones and
        // would break the count of three at the end.
        fs::remove_all(outputs);
        fs::create_directories(outputs);
        std::vector<std::string> arguments = {"--frame",   test.frame,   "--format",  test.formatName,
                                              "--profile", test.profile, "--quality", "85"};
        if (test.fit) arguments.push_back("--fit");
        // The photos go between the options, so the tool must still accept --output-folder after
        // them.
        arguments.insert(arguments.end(), photos.begin(), photos.end());
        arguments.insert(arguments.end(), {"--output-folder", outputs});
        const ToolRun run = Tool(arguments);
        ASSERT_EQ(run.status, 0) << where << ": " << run.err;
        EXPECT_EQ(run.err, "") << where;

        const std::string names[] = {"photo", "tall", "photo-2"};
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const platform::Bytes framed = ReadBytes(outputs + "/" + names[i] + test.extension);
            ASSERT_FALSE(framed.empty()) << where << ": no " << names[i] << test.extension;
            // Compared into a bool so that a mismatch prints the message below and not the bytes
            // of two whole pictures.
            const bool same =
                framed == SingleRender(photos[i], test.group, test.entry, test.format, test.profile, test.fit);
            EXPECT_TRUE(same) << where << ": " << photos[i] << " is not framed as its project renders";
        }
        // One picture for each photo and nothing else, so a stray temporary file would fail here
        // as well.
        EXPECT_EQ(std::distance(fs::directory_iterator(outputs), fs::directory_iterator()), 3) << where;
    }
}

// A photo in the output folder itself is never overwritten: its picture takes the next name.
TEST_F(BatchRenderTest, APictureNeverReplacesAPhotoOfTheBatch) {
    // The photo lies where its own picture would go: without --profile the picture is a .jpg too,
    // so beach.jpg is taken and the picture becomes beach-2.jpg.
    const std::string photo = outputs + "/beach.jpg";
    const platform::Bytes jpeg = fixtures::EncodeWithPixbuf(80, 60, "jpeg", false, fixtures::PatternColour);
    ASSERT_TRUE(platform::WriteFileReplacing(photo, jpeg).Ok());
    const ToolRun run = Tool({"--frame", "Oak/Oak", "--format", "6x4", photo, "--output-folder", outputs});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(photo), jpeg);
    EXPECT_FALSE(ReadBytes(outputs + "/beach-2.jpg").empty());
}

TEST_F(BatchRenderTest, APhotoThatFailsIsReportedAndTheOthersAreFramed) {
    const std::string good = WritePhoto("good.png");
    const std::string alsoGood = WritePhoto("also.png", 40, 70);
    const std::string damaged = TestFolder() + "/damaged.jpg";
    // Two different failures: this file exists but holds only five bytes and no whole picture,
    // while missing.png is never created. A good photo follows both, which shows that the batch
    // carries on after a failure.
    ASSERT_TRUE(platform::WriteFileReplacing(damaged, platform::Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x13}).Ok());
    const std::string missing = TestFolder() + "/missing.png";
    const ToolRun run =
        Tool({"--frame", "Oak/Oak", "--format", "6x4", good, damaged, missing, alsoGood, "--output-folder", outputs});
    // Status 1 means that some photos failed; a wrong command line gives 2, as the next test
    // expects.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(damaged), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_LT(run.err.find(damaged), run.err.find(missing)) << "reported in the photos' order";
    EXPECT_NE(run.out.find("2 of 4 photos framed"), std::string::npos) << run.out;
    EXPECT_FALSE(ReadBytes(outputs + "/good.jpg").empty());
    EXPECT_FALSE(ReadBytes(outputs + "/also.jpg").empty());
    EXPECT_FALSE(platform::FileExists(outputs + "/damaged.jpg"));
    EXPECT_FALSE(platform::FileExists(outputs + "/missing.jpg"));
}

TEST_F(BatchRenderTest, AWrongCommandLineIsExplainedAndWritesNothing) {
    const std::string photo = WritePhoto();
    // Each command line has a single mistake and is otherwise complete, so the message can be tied
    // to it. The message is searched for inside the error text, which may hold more around it.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } const cases[] = {
        {{"--frame", "Oak/Elm", "--format", "6x4", photo, "--output-folder", outputs},
         "the frame group \"Oak\" has no frame \"Elm\" (frames: \"Ash\", \"Oak\")"},
        {{"--frame", "Pine/Oak", "--format", "6x4", photo, "--output-folder", outputs},
         "there is no frame group \"Pine\""},
        {{"--frame", "Oak", "--format", "6x4", photo, "--output-folder", outputs},
         "--frame is a frame group and a frame"},
        {{"--frame", "Oak/Oak", "--format", "6x5", photo, "--output-folder", outputs},
         "--format is one of 8x10, 10x8, 8.5x11, 11x8.5, 5x7, 7x5, 4x6, 6x4, not \"6x5\""},
        {{"--frame", "Oak/Oak", photo, "--output-folder", outputs}, "batch framing needs --format"},
        {{"--frame", "Oak/Oak", "--format", "6x4", photo}, "batch framing needs --output-folder DIR"},
        {{"--frame", "Oak/Oak", "--format", "6x4", photo, "--output-folder", outputs + "/none"},
         "the output folder \"" + outputs + "/none\" does not exist"},
        {{"--frame", "Oak/Oak", "--format", "6x4", "--output-folder", outputs}, "no photos to frame"},
        {{"--frame", "Oak/Oak", "--format", "6x4", "--fill", photo, "--output-folder", outputs},
         "unknown option --fill"},
    };
    for (const Case& test : cases) {
        const ToolRun run = Tool(test.arguments);
        EXPECT_EQ(run.status, 2) << test.message;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: quillory-render"), std::string::npos) << run.err;
    }
    // Checked once after all the cases, as nothing empties the folder between them. A folder
    // "none" created by the tool for the missing output folder would be counted too.
    EXPECT_EQ(std::distance(fs::directory_iterator(outputs), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace projects
