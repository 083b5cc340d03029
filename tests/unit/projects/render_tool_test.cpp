// quillory-render, run as a separate program from the output folder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class RenderToolTest : public projecttest::ProjectTest {
protected:
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ToolRun Tool(const std::vector<std::string>& arguments) {
        const std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/quillory-render";
        EXPECT_TRUE(platform::FileExists(tool)) << "build the quillory-render target first";
        std::string command = Quote(tool);
        for (const std::string& argument : arguments) command += " " + Quote(argument);
        const std::string out = TestFolder() + "/tool.out";
        const std::string err = TestFolder() + "/tool.err";
        command += " > " + Quote(out) + " 2> " + Quote(err);
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }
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
        program::TheProjectState().currentProjectNumber = 7;
        SaveProject();

        const std::string output = TestFolder() + "/rendered.jpg";
        ToolRun run = Render(MyFrames("frame_00007.qlp"), output);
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
    difference /= 3.0 * expected.Value().Width() * expected.Value().Height();
    EXPECT_LT(difference, 0.25);
    EXPECT_LE(largest, 4);
}

// The corners of the photo as it appears in a picture on a black matte: those of the box
// around every pixel that is not black, each taken a little inside.
std::array<std::uint32_t, 4> PhotoCorners(const imaging::Image& picture) {
    int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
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
    model::ReleaseImages(composition);
    ASSERT_TRUE(LoadProject("frame_00003.qlp"));
    ASSERT_EQ(TheComposition().photoImage.Width(), 120);
    model::FlipPhoto(TheComposition(), model::FlipDirection::Horizontal);
    ASSERT_TRUE(output::RenderToFile(TheComposition(), output::OutputProfile::WallpaperBmp, rendered).Ok());
    picture = imaging::Image::DecodeFile(rendered);
    ASSERT_TRUE(picture.Ok());
    ExpectUpright(PhotoCorners(picture.Value()));

    const std::string tool = TestFolder() + "/tool.bmp";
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
        const std::string output = TestFolder() + "/out-" + test.profile;
        ToolRun run = Render(project, output, {"--profile", test.profile, "--quality", test.quality});
        ASSERT_EQ(run.status, 0) << test.profile << ": " << run.err;
        program::Settings().jpegQuality = test.expectedQuality;
        const std::string expected = TestFolder() + "/expected-" + test.profile;
        ASSERT_TRUE(output::RenderToFile(TheComposition(), test.expected, expected).Ok());
        EXPECT_EQ(ReadBytes(output), ReadBytes(expected)) << test.profile;
    }
}

TEST_F(RenderToolTest, AProjectWithoutPhotoOrFrameRendersWithoutThem) {
    model::ApplyFormat(TheComposition(), PrintFormat::Format4x6);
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
    TheComposition().photoFile = photo;
    TheComposition().groupName = "Birch";
    const std::string frameGone = WriteProject("frame-gone.qlp");
    const std::string output = TestFolder() + "/out.jpg";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* message;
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
        // clang-format on
    };
    for (const Case& test : cases) {
        ToolRun run = Tool(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.name << ": " << run.err;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << test.name << ": " << run.err;
        EXPECT_FALSE(platform::FileExists(output)) << test.name;
    }
    // Nothing but the output is ever written: no settings, no frame index, no MyFrames.
    ASSERT_EQ(Render(intact, output).status, 0);
    EXPECT_FALSE(platform::FileExists(platform::SettingsFilePath()));
    EXPECT_FALSE(platform::FileExists(install + "6X4/Oak/TAGS"));
    EXPECT_FALSE(platform::FileExists(install + "MyFrames"));

    ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quillory-render", 0), 0u) << help.out;
}

}  // namespace
}  // namespace projects
