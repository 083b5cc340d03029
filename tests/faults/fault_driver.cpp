// A headless driver for the failure-point and kill tests: runs one of the program's own
// writing operations (a project save, a high-resolution export, the wallpaper, a setting) on
// a small creation made in memory, so that a test can break or kill it at any point. The
// operation's messages come out on standard error as the headless backend recorded them;
// exit 1 when it reported a failure, 0 when it did not, 2 for a wrong command line.
//
// Under the fault-injection library, QUILLORY_FAULT_ARM names a path whose opening arms the
// library just before the operation and disarms it just after, so that only the operation's
// own calls are counted and broken.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "output/exports.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "projects/projects.h"

namespace {

namespace headless = platform::headless;

// A picture in `colour` with a band of `band` across its middle.
imaging::Image Filled(int width, int height, platform::Colour colour, platform::Colour band) {
    imaging::Image image = imaging::Image::Blank(width, height);
    imaging::Graphics graphics(image);
    graphics.FillRectangle(colour, {0, 0, width, height});
    graphics.FillRectangle(band, {0, height / 3, width, height / 3});
    return image;
}

// The creation: a photo and a frame in every format, a caption; `variant` changes the matte
// so that two saves give two different files.
void MakeCreation(const std::string& installFolder, int variant) {
    program::Settings().installFolder = installFolder;
    program::Settings().jpegQuality = 80;
    model::Composition& composition = model::TheComposition();
    model::SetPhoto(composition,
                    Filled(120, 80, platform::MakeColour(30, 120, 200), platform::MakeColour(250, 250, 250)),
                    installFolder + "photo.png");
    composition.groupName = "Oak";
    composition.frameName = "Oak.png";
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        model::SetFrameImage(composition, format,
                             Filled(300, 200, platform::MakeColour(120, 70, 20), platform::MakeColour(0, 0, 0)));
    }
    model::ApplyFormat(composition, model::PrintFormat::Format6x4);
    composition.matteColor = platform::MakeColour(static_cast<std::uint8_t>(40 * variant), 90, 60);
    program::TheProjectState().currentProjectNumber = 1;
}

void Arm() {
    if (const char* path = std::getenv("QUILLORY_FAULT_ARM")) {
        int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
}

int Reported(bool failed) {
    for (const headless::DialogRecord& box : headless::MessageBoxes()) {
        std::fprintf(stderr, "message box: %s\n", box.text.c_str());
        failed = true;
    }
    return failed ? 1 : 0;
}

// Frame art: a border in `colour` around a transparent opening, as a frame pack holds it.
imaging::Image FrameWithOpening(int width, int height, platform::Colour colour) {
    imaging::Image image = imaging::Image::Blank(width, height);
    imaging::Graphics graphics(image);
    graphics.FillRectangle(colour, {0, 0, width, height / 5});
    graphics.FillRectangle(colour, {0, height - height / 5, width, height / 5});
    graphics.FillRectangle(colour, {0, 0, width / 5, height});
    graphics.FillRectangle(colour, {width - width / 5, 0, width / 5, height});
    return image;
}

// A group's tag picture, for a frame pack to install.
int WriteTag(const std::string& path) {
    platform::Result<platform::Bytes> bmp =
        imaging::EncodeImage(Filled(192, 128, platform::MakeColour(90, 60, 30), platform::MakeColour(200, 200, 200)),
                             imaging::FindEncoder("image/bmp"), std::nullopt);
    return bmp && platform::WriteFileReplacing(path, bmp.Value()) ? 0 : 1;
}

// Frame art files for a test's pack (Frame1.png ...), written before any fault is armed.
int WriteFrames(const std::string& folder, int count, int width, int height) {
    for (int number = 1; number <= count; ++number) {
        const platform::Colour colour = platform::MakeColour(static_cast<std::uint8_t>(50 * number), 90,
                                                             static_cast<std::uint8_t>(200 - 30 * number));
        platform::Result<platform::Bytes> png = imaging::EncodeImage(FrameWithOpening(width, height, colour),
                                                                     imaging::FindEncoder("image/png"), std::nullopt);
        const std::string path = folder + "/Frame" + std::to_string(number) + ".png";
        if (!png || !platform::WriteFileReplacing(path, png.Value())) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "frames") return WriteFrames(arguments[1], 3, 360, 240);
    if (arguments.size() == 2 && arguments[0] == "tag") return WriteTag(arguments[1]);
    if (arguments.size() == 5 && arguments[0] == "frames") {
        return WriteFrames(arguments[1], std::atoi(arguments[2].c_str()), std::atoi(arguments[3].c_str()),
                           std::atoi(arguments[4].c_str()));
    }
    if (arguments.size() == 2 && arguments[0] == "setting") {
        Arm();
        platform::Result<void> written = platform::WriteSettingNumber("CompValue", std::atoi(arguments[1].c_str()));
        Arm();
        return written ? 0 : 1;
    }
    if (arguments.size() < 3) {
        std::fprintf(stderr,
                     "usage: fault-driver save-project|wallpaper INSTALL/ VARIANT\n"
                     "       fault-driver export INSTALL/ VARIANT OUT.jpg\n"
                     "       fault-driver setting VALUE | frames FOLDER [COUNT WIDTH HEIGHT] | tag FILE.bmp\n");
        return 2;
    }
    const std::string& command = arguments[0];
    MakeCreation(arguments[1], std::atoi(arguments[2].c_str()));
    if (command == "save-project") {
        Arm();
        projects::SaveProject();
        Arm();
        return Reported(false);
    }
    if (command == "wallpaper") {
        Arm();
        output::SetWallpaper();
        Arm();
        return Reported(false);
    }
    if (command == "export" && arguments.size() == 4) {
        headless::ExpectSaveFile(arguments[3]);
        Arm();
        output::SaveHighResJpg();
        Arm();
        return Reported(false);
    }
    std::fprintf(stderr, "fault-driver: unknown command %s\n", command.c_str());
    return 2;
}
