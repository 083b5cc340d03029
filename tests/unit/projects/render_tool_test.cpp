// quillory-render, run as a separate program from the output folder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include "output/renderer.h"
#include "platform/services.h"
#include "projects/project_file.h"
#include "projects/projects.h"
#include "unit/imaging/picture_fixtures.h"
#include "unit/projects/project_fixture.h"

namespace projects {
namespace {

using model::PrintFormat;
using model::TheComposition;
using platform::Bytes;
using projecttest::ReadBytes;
namespace fs = std::filesystem;

// What one run left behind. A tool killed by a signal shows up as -1, or as 128 plus the signal
// number where the shell outlives it, so it can't be mistaken for the tool's own 0, 1 or 2.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell and brings back its status and both output streams. The tool is
// another process: it sees files and arguments, not the composition or settings in this process's
// memory, so a test has to write a project before calling it.
class RenderToolTest : public projecttest::ProjectTest {
protected:
    // Single quotes keep spaces, as in "a folder", and shell characters literal. A single quote
    // within the text would end the quoting early, so paths and arguments here must hold none.
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // `shellPrefix` runs before the tool in the same shell (a ulimit, say).
    ToolRun Tool(const std::vector<std::string>& arguments, const std::string& shellPrefix = "") {
        const std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/quillory-render";
        EXPECT_TRUE(platform::FileExists(tool)) << "build the quillory-render target first";
        // The prefix goes in unquoted so that the shell runs it as code, and it must bring its own
        // separator, as in "ulimit -f 8; ".
        std::string command = shellPrefix + Quote(tool);
        for (const std::string& argument : arguments) command += " " + Quote(argument);
        // Both files are overwritten by the next run, so their text is copied into the ToolRun at
        // once. Tests that list a folder afterwards render into a subfolder, away from these two.
        const std::string out = TestFolder() + "/tool.out";
        const std::string err = TestFolder() + "/tool.err";
        command += " > " + Quote(out) + " 2> " + Quote(err);
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }
    // A well-formed command line: the install folder, then the options, then project and output in
    // that order, since the two files are told apart by position. Tests of faulty command lines
    // call Tool directly.
    ToolRun Render(const std::string& project, const std::string& output, std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"--install-folder", install};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(project);
        arguments.push_back(output);
        return Tool(arguments);
    }

    // The current creation as a project file outside MyFrames, written without the program's save.
    std::string WriteProject(const std::string& name) {
        const std::string path = TestFolder() + "/" + name;
        // Takes the composition as it stands at the call, so a test can alter it and write several
        // variants one after another.
        const Bytes bytes = WriteProjectFile(ProjectFromComposition(TheComposition()));
        EXPECT_TRUE(platform::WriteFileReplacing(path, bytes).Ok());
        return path;
    }
};

TEST_F(RenderToolTest, RendersExactlyThePictureTheProgramSaves) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    const std::string photo = WritePhoto("tall.png", 50, 80);
    for (PrintFormat format : {PrintFormat::Format6x4, PrintFormat::Format5x7, PrintFormat::Format11x8_5}) {
        MakeCreation(format, photo);
        model::FlipPhoto(TheComposition(), model::FlipDirection::Horizontal);
        // Set before SaveProject, because the number names the files read below: 7 becomes
        // frame_00007.qlp and frame_00007.jpg. The three formats share these names, and a later
        // round replaces the files.
        program::TheProjectState().currentProjectNumber = 7;
        SaveProject();

        const std::string output = TestFolder() + "/rendered.jpg";
        ToolRun run = Render(MyFrames("frame_00007.qlp"), output);
        // Stops here on failure, as rendered.jpg from the previous format would still be there to
        // compare.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(output), ReadBytes(MyFrames("frame_00007.jpg"))) << model::CodeOf(format);
    }
}

// A camera JPEG is shrunk on load to what the output needs, so the picture is not byte for
// byte the program's, which draws from the whole photo: it must look the same. Compared as
// BMP, so that only the rendering differs.
TEST_F(RenderToolTest, AJpegPhotoShrunkOnLoadLooksTheSame) {
    InstallOakGroup({"6X4"});
    const std::string photo = TestFolder() + "/camera.jpg";
    const Bytes jpeg = fixtures::EncodeWithPixbuf(1600, 1200, "jpeg", false, [](int x, int y) {
        // A slow wave between 28 and 228 for the lowest channel; the other two are ramps that end
        // at 254 (1599 * 255 / 1600 is 254.8, cut off). No value spills over its eight bits into
        // the next channel, and without sharp edges the picture changes little when it is shrunk
        // before drawing.
        const double wave = 128 + 100 * std::sin(x / 90.0) * std::cos(y / 70.0);
        return 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 1600) << 16 |
               static_cast<std::uint32_t>(y * 255 / 1200) << 8 | static_cast<std::uint32_t>(wave);
    });
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    MakeCreation(PrintFormat::Format6x4, photo);
    const std::string program = TestFolder() + "/program.bmp";
    ASSERT_TRUE(output::RenderToFile(TheComposition(), output::OutputProfile::WallpaperBmp, program).Ok());

    const std::string tool = TestFolder() + "/tool.bmp";
    ToolRun run = Render(WriteProject("camera.qlp"), tool, {"--profile", "wallpaper"});
    ASSERT_EQ(run.status, 0) << run.err;
    platform::Result<imaging::Image> rendered = imaging::Image::DecodeFile(tool);
    platform::Result<imaging::Image> expected = imaging::Image::DecodeFile(program);
    ASSERT_TRUE(rendered.Ok() && expected.Ok());
    ASSERT_EQ(rendered.Value().Width(), expected.Value().Width());
    ASSERT_EQ(rendered.Value().Height(), expected.Value().Height());
    double difference = 0;
    int largest = 0;
    for (int y = 0; y < expected.Value().Height(); ++y) {
        for (int x = 0; x < expected.Value().Width(); ++x) {
            const std::uint32_t a = rendered.Value().PixelAt(x, y);
            const std::uint32_t b = expected.Value().PixelAt(x, y);
            for (int shift : {0, 8, 16}) {
                const int channel =
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                difference += channel;
                largest = std::max(largest, channel);
            }
        }
    }
    // Turns the sum into a mean per channel value. A 600 x 400 picture has 720000 of them, so the
    // limit of 0.25 would allow a total difference of just under 180000.
    difference /= 3.0 * expected.Value().Width() * expected.Value().Height();
    EXPECT_LT(difference, 0.25);
    EXPECT_LE(largest, 4);
}

// The corners of the photo as it appears in a picture on a black matte: those of the box
// around every pixel that is not black, each taken a little inside.
std::array<std::uint32_t, 4> PhotoCorners(const imaging::Image& picture) {
    // The box starts inside out, so the first pixel that counts sets all four sides. If none
    // counts it stays that way and the sample points fall outside the picture, so the picture
    // passed in must show a photo.
    int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // The colour is compared as one number with red in the top byte: 0x210000 counts,
            // 0x0000FF does not. The box still comes out whole when two diagonally opposite
            // quarters of the photo count.
            if ((picture.PixelAt(x, y) & 0xFFFFFF) > 0x202020) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    const int inset = 4;
    return {picture.PixelAt(left + inset, top + inset), picture.PixelAt(right - inset, top + inset),
            picture.PixelAt(left + inset, bottom - inset), picture.PixelAt(right - inset, bottom - inset)};
}

// Pairs corners and colours by index, in the order PhotoCorners returns them: top left, top right,
// bottom left, bottom right. The index printed on a failure tells which corner is wrong.
void ExpectUpright(const std::array<std::uint32_t, 4>& corners) {
    const std::array<std::uint32_t, 4> upright = {fixtures::CornerRed, fixtures::CornerGreen, fixtures::CornerBlue,
                                                  fixtures::CornerYellow};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(fixtures::IsCorner(corners[i], upright[i])) << i << std::hex << corners[i];
}

// A phone's photo, stored on its side with the orientation that turns it upright (6, a quarter
// turn clockwise), mirrored by the program, is upright in the render, in the reopened project
// and through the tool, and the program's own mirror keeps its meaning on the upright photo.
TEST_F(RenderToolTest, APhotoStoredOnItsSideIsUprightInTheRenderTheReopenedProjectAndTheTool) {
    // Stored 160 x 120 with its corners where a quarter turn anticlockwise puts them.
    const std::string photo = TestFolder() + "/phone.jpg";
    const Bytes stored = fixtures::WriteJpeg(
        160, 120,
        [](int x, int y) {
            // A quarter turn clockwise takes the stored point (x, y) to (119 - y, x) in the
            // upright 120 x 160 picture. The stored corner (0, 0) becomes (119, 0), the top right,
            // and is therefore green; (159, 0) becomes (119, 159), the bottom right, and is
            // yellow.
            const bool right = y < 60;    // the upright right side lies along the stored top
            const bool bottom = x >= 80;  // the upright bottom along the stored right
            return bottom ? (right ? fixtures::CornerYellow : fixtures::CornerBlue)
                          : (right ? fixtures::CornerGreen : fixtures::CornerRed);
        },
        6);
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), stored.size());
    model::Composition& composition = TheComposition();
    platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(photo);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    EXPECT_EQ(decoded.Value().Width(), 120);
    EXPECT_EQ(decoded.Value().Height(), 160);
    ASSERT_EQ(model::SetPhoto(composition, decoded.TakeValue(), photo), model::SetPhotoResult::Taken);
    model::ApplyFormat(composition, PrintFormat::Format6x4);
    // Black, so that PhotoCorners can tell the photo from what surrounds it.
    composition.matteColor = 0;

    const std::string rendered = TestFolder() + "/rendered.bmp";
    ASSERT_TRUE(output::RenderToFile(composition, output::OutputProfile::WallpaperBmp, rendered).Ok());
    platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(rendered);
    ASSERT_TRUE(picture.Ok());
    ExpectUpright(PhotoCorners(picture.Value()));

    // Mirrored left to right by the program: red and green trade places on the upright photo.
    model::FlipPhoto(composition, model::FlipDirection::Horizontal);
    program::TheProjectState().currentProjectNumber = 3;
    SaveProject();
    // Drops the pictures held in memory, so the photo examined after LoadProject is the one it
    // brought back.
    model::ReleaseImages(composition);
    ASSERT_TRUE(LoadProject("frame_00003.qlp"));
    ASSERT_EQ(TheComposition().photoImage.Width(), 120);
    // Two mirrorings cancel out. The corners come back upright only if the reopened project kept
    // the first one; had it been lost, this flip would put green at the top left.
    model::FlipPhoto(TheComposition(), model::FlipDirection::Horizontal);
    ASSERT_TRUE(output::RenderToFile(TheComposition(), output::OutputProfile::WallpaperBmp, rendered).Ok());
    picture = imaging::Image::DecodeFile(rendered);
    ASSERT_TRUE(picture.Ok());
    ExpectUpright(PhotoCorners(picture.Value()));

    const std::string tool = TestFolder() + "/tool.bmp";
    // The project is written after the second flip, so the tool has to show the photo upright. It
    // reads phone.jpg in its own process and must apply the stored orientation there too.
    ToolRun run = Render(WriteProject("phone.qlp"), tool, {"--profile", "wallpaper"});
    ASSERT_EQ(run.status, 0) << run.err;
    picture = imaging::Image::DecodeFile(tool);
    ASSERT_TRUE(picture.Ok());
    ExpectUpright(PhotoCorners(picture.Value()));
}

TEST_F(RenderToolTest, ProfilesAndQualityAreTheRenderersOwn) {
    InstallOakGroup({"6X4"});
    MakeCreation(PrintFormat::Format7x5, WritePhoto());
    const std::string project = WriteProject("project.qlp");
    struct Case {
        const char* profile;
        const char* quality;
        output::OutputProfile expected;
        int expectedQuality;
    } cases[] = {
        {"saved", "85", output::OutputProfile::SavedJpeg, 85},
        {"highres", "40", output::OutputProfile::HighResJpeg, 40},
        {"quick", "95", output::OutputProfile::QuickJpeg, 95},  // stays at 30 whatever is asked
        {"wallpaper", "95", output::OutputProfile::WallpaperBmp, 95},
    };
    for (const Case& test : cases) {
        // No extension, so one naming scheme serves the JPEG profiles and the BMP one: a name
        // whose extension contradicts the format is refused.
        const std::string output = TestFolder() + "/out-" + test.profile;
        ToolRun run = Render(project, output, {"--profile", test.profile, "--quality", test.quality});
        ASSERT_EQ(run.status, 0) << test.profile << ": " << run.err;
        // RenderToFile takes the quality from this process's settings, while the tool was given it
        // on the command line.
        program::Settings().jpegQuality = test.expectedQuality;
        const std::string expected = TestFolder() + "/expected-" + test.profile;
        ASSERT_TRUE(output::RenderToFile(TheComposition(), test.expected, expected).Ok());
        EXPECT_EQ(ReadBytes(output), ReadBytes(expected)) << test.profile;
    }
}

TEST_F(RenderToolTest, AProjectWithoutPhotoOrFrameRendersWithoutThem) {
    model::ApplyFormat(TheComposition(), PrintFormat::Format4x6);
    // The matte holds red in its low byte, a pixel holds it in bits 16 to 23: 0x00204080 is red
    // 0x80, green 0x40, blue 0x20, which is read back below as 0xFF804020.
    model::SetMatte(TheComposition(), 0x00204080);
    TheComposition().frameIndex = -1;
    const std::string output = TestFolder() + "/plain.bmp";
    ToolRun run = Render(WriteProject("plain.qlp"), output, {"--profile", "wallpaper"});
    ASSERT_EQ(run.status, 0) << run.err;
    platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(output);
    ASSERT_TRUE(picture.Ok()) << picture.ErrorMessage();
    EXPECT_EQ(picture.Value().Width(), 400);
    EXPECT_EQ(picture.Value().Height(), 600);
    EXPECT_EQ(picture.Value().PixelAt(200, 300), 0xFF804020u);
}

// Status 1 stands for a rendering that could not be done, 2 for a command line that was not
// accepted. In both cases the reason has to be on the error stream and the output must not exist.
TEST_F(RenderToolTest, FailuresExitWithAReasonAndWriteNothing) {
    InstallOakGroup({"6X4"});
    const std::string photo = WritePhoto();
    MakeCreation(PrintFormat::Format6x4, photo);
    const std::string intact = WriteProject("intact.qlp");
    Bytes damaged = ReadBytes(intact);
    damaged[512] = 3;  // a print format that is none of the eight
    ASSERT_TRUE(platform::WriteFileReplacing(TestFolder() + "/damaged.qlp", damaged).Ok());
    TheComposition().photoFile = TestFolder() + "/gone.png";
    const std::string photoGone = WriteProject("photo-gone.qlp");
    // The photo's path is put back before the group is changed, so frame-gone.qlp lacks just the
    // frame pack and its error can't be about the photo.
    TheComposition().photoFile = photo;
    TheComposition().groupName = "Birch";
    const std::string frameGone = WriteProject("frame-gone.qlp");
    const std::string output = TestFolder() + "/out.jpg";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        // clang-format off
        {"damaged project", {"--install-folder", install, TestFolder() + "/damaged.qlp", output}, 1, "print format 3"},
        {"no project", {"--install-folder", install, TestFolder() + "/none.qlp", output}, 1, "none.qlp"},
        {"photo gone", {"--install-folder", install, photoGone, output}, 1, "gone.png"},
        {"frame pack gone", {"--install-folder", install, frameGone, output}, 1, "6X4/Birch/frame.pak"},
        {"output folder gone", {"--install-folder", install, intact, TestFolder() + "/no/out.jpg"}, 1, "no/out.jpg"},
        {"one file only", {intact}, 2, "usage:"},
        {"unknown profile", {"--profile", "poster", intact, output}, 2, "--profile"},
        {"quality too high", {"--quality", "101", intact, output}, 2, "--quality"},
        {"unknown option", {"--scale", "2", intact, output}, 2, "--scale"},
        {"a PNG name for a JPEG", {"--install-folder", install, intact, TestFolder() + "/out.png"}, 1,
         "names a PNG picture, but this profile writes a JPEG: name it .jpg"},
        {"a JPEG name for the wallpaper's BMP", {"--install-folder", install, "--profile", "wallpaper", intact, output}, 1,
         "names a JPEG picture, but the wallpaper profile writes a BMP: name it .bmp"},
        {"a path with doubled separators", {"--install-folder", install, TestFolder() + "//.//none.qlp", output}, 1,
         "There is no project \"" + TestFolder() + "/none.qlp\""},
        // clang-format on
    };
    for (const Case& test : cases) {
        ToolRun run = Tool(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.name << ": " << run.err;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << test.name << ": " << run.err;
        // This check means something only while no run has succeeded with this path, so the
        // successful runs come after the loop.
        EXPECT_FALSE(platform::FileExists(output)) << test.name;
    }
    EXPECT_FALSE(platform::FileExists(TestFolder() + "/out.png"));
    // Any case of a fitting extension, or none, is written as asked.
    for (const char* name : {"/out.JPEG", "/picture"}) {
        ToolRun run = Render(intact, TestFolder() + name);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_TRUE(imaging::Image::DecodeFile(TestFolder() + name).Ok()) << name;
    }
    // Nothing but the output is ever written: no settings, no frame index, no MyFrames.
    ASSERT_EQ(Render(intact, output).status, 0);
    EXPECT_FALSE(platform::FileExists(platform::SettingsFilePath()));
    EXPECT_FALSE(platform::FileExists(install + "6X4/Oak/TAGS"));
    EXPECT_FALSE(platform::FileExists(install + "MyFrames"));

    ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 tests for a prefix: the result is 0 only if the text begins with the
    // usage line. Help that was asked for goes to standard output with status 0, unlike the usage
    // error above.
    EXPECT_EQ(help.out.rfind("usage: quillory-render", 0), 0u) << help.out;
}

// Outputs that are no plain file: a link has its target replaced, a device is written into,
// a pipe nobody reads and a folder are refused at once; none of them is replaced.
TEST_F(RenderToolTest, OutputsThatAreNoPlainFileAreWrittenThroughOrRefused) {
    InstallOakGroup({"6X4"});
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    const std::string project = WriteProject("project.qlp");
    const std::string folder = TestFolder() + "/out/";
    fs::create_directories(folder + "a folder");
    // Opening a pipe for writing normally waits until someone reads it, so a tool that did so
    // would hang, and std::system with it.
    ASSERT_EQ(mkfifo((folder + "pipe").c_str(), 0600), 0);
    // A relative target is resolved from the link's own folder, and real.jpg does not exist yet:
    // the tool has to create it through the dangling link.
    fs::create_symlink("real.jpg", folder + "link.jpg");
    // A device node of the test's own where one can be made (as root), else the system's.
    const std::string device =
        mknod((folder + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? folder + "null" : "/dev/null";
    struct Case {
        std::string output;
        int status;
        const char* message;  // in the error, for a refusal
        fs::file_type stays;
    };
    const Case cases[] = {
        {folder + "link.jpg", 0, "", fs::file_type::symlink},
        {device, 0, "", fs::file_type::character},
        {folder + "pipe", 1, "nothing reads", fs::file_type::fifo},
        {folder + "a folder", 1, "is a folder", fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ToolRun run = Render(project, c.output);
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty message is found at position 0 of any text, so this holds by itself for the
        // cases that succeed.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find(c.output), std::string::npos) << run.err;
        }
        // symlink_status does not follow links, so a link that had been replaced by a plain file
        // would be noticed.
        EXPECT_EQ(fs::symlink_status(c.output).type(), c.stays);
    }
    EXPECT_EQ(imaging::Image::DecodeFile(folder + "real.jpg").Value().Width(), 600);
    // Directory order is unspecified, hence a set. Comparing the whole listing also finds a
    // temporary file left behind.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
    std::set<std::string> expected = {"a folder", "pipe", "link.jpg", "real.jpg"};
    if (device != "/dev/null") expected.insert("null");
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(fs::is_empty(folder + "a folder"));
}

TEST_F(RenderToolTest, AnOutputThatIsAnInputUnderAnyNameIsRefusedAndChangesNothing) {
    InstallOakGroup({"6X4"});
    const std::string photo = WritePhoto();
    MakeCreation(PrintFormat::Format6x4, photo);
    const std::string project = WriteProject("project.qlp");
    const std::string pack = install + "6X4/Oak/frame.pak";
    fs::create_directories(TestFolder() + "/sub");
    fs::create_symlink(project, TestFolder() + "/link.qlp");
    // A hard link is a second name of the same file with nothing in its path to follow, so
    // comparing resolved paths can't recognise it; the file's identity (device and inode) can.
    fs::create_hard_link(project, TestFolder() + "/hard.qlp");
    struct Case {
        std::string output;
        const char* input;  // named in the refusal
    };
    const Case cases[] = {
        {project, "project file"},
        {TestFolder() + "/sub/../project.qlp", "project file"},
        {TestFolder() + "/link.qlp", "project file"},
        {TestFolder() + "/hard.qlp", "project file"},
        {photo, "photo"},
        {pack, "frame pack"},
    };
    const std::vector<Bytes> before = {ReadBytes(project), ReadBytes(photo), ReadBytes(pack)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ToolRun run = Render(project, c.output);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(std::string("is the ") + c.input), std::string::npos) << run.err;
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<Bytes>{ReadBytes(project), ReadBytes(photo), ReadBytes(pack)}), before);
    }
    EXPECT_TRUE(fs::is_symlink(TestFolder() + "/link.qlp"));
}

// A file size limit fails the write as a full disk would: a reason and exit 1, not death by
// signal, and neither the old picture nor a temporary file is touched or left.
TEST_F(RenderToolTest, AnOutputPastTheFileSizeLimitIsReportedAndLeavesTheOldOne) {
    InstallOakGroup({"6X4"});
    MakeCreation(PrintFormat::Format6x4, WritePhoto());
    const std::string project = WriteProject("project.qlp");
    fs::create_directories(TestFolder() + "/out");
    const std::string output = TestFolder() + "/out/picture.jpg";
    ASSERT_TRUE(platform::WriteFileReplacing(output, {1, 2, 3}).Ok());
    // The limit counts blocks of 512 or 1024 bytes depending on the shell, so 8 means 4 or 8 KiB,
    // which the highres JPEG has to exceed for this test to work. It is set in the shell that
    // std::system starts and so does not bind this process.
    ToolRun run = Tool({"--install-folder", install, "--profile", "highres", project, output}, "ulimit -f 8; ");
    EXPECT_EQ(run.status, 1) << run.err;
    // The system's text for EFBIG. A write past the limit also raises SIGXFSZ, which ends a
    // process by default; the error comes back only where the signal is ignored or handled.
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(output), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(output), (Bytes{1, 2, 3}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(TestFolder() + "/out")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"picture.jpg"});
}

}  // namespace
}  // namespace projects
