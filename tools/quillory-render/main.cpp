// quillory-render: renders a project file to a picture with the program's own reader, checks
// and renderer, for batch output and for reproducing what the program saves. It reads the
// project, its photo and only the frame art of the project's format; it changes no setting
// and writes no file but the output. Exit status: 0 written, 1 the work failed (reason on
// standard error), 2 the command line was wrong.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/pack_archive.h"
#include "batch.h"
#include "catalogue/frame_groups.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "projects/project_file.h"
#include "projects/projects.h"
#include "render_options.h"

namespace {

constexpr const char* Usage =
    "usage: quillory-render [--install-folder DIR] [--profile quick|saved|highres|wallpaper]\n"
    "                       [--quality N] PROJECT.qlp OUTPUT\n"
    "       quillory-render --frame GROUP/FRAME --format FORMAT [--fit] ... PHOTO... --output-folder DIR\n"
    "                       (batch framing: quillory-render --frame G/F --help)\n";

constexpr const char* Help =
    "\n"
    "Renders a Quillory project file as the program renders it and writes the picture to OUTPUT.\n"
    "The project is read and checked as the program reopens it (a damaged file is refused),\n"
    "its photo is decoded and mirrored as saved, and the frame art of the project's print\n"
    "format is read from the install folder's frame packs. No setting and no other file is\n"
    "written. OUTPUT is a JPEG, or a BMP with the wallpaper profile; a name ending in another\n"
    "picture type's extension (out.png for a JPEG, say) is refused.\n"
    "\n"
    "  --install-folder DIR  where the frame packs are (DIR/<art folder>/<group>/frame.pak);\n"
    "                        default: the program's (the \"InstallPath\" setting, else this\n"
    "                        program's folder, else the user's copy of the installed art)\n"
    "  --profile NAME        quick     the project picture: standard size, JPEG quality 30 (default)\n"
    "                        saved     save as JPG: standard size, the chosen JPEG quality\n"
    "                        highres   three times the standard size, the chosen JPEG quality\n"
    "                        wallpaper standard size, BMP\n"
    "  --quality N           JPEG quality 0 to 100 for saved and highres, standing for the\n"
    "                        program's quality setting (default: that setting, at least 30);\n"
    "                        quick stays at 30 and wallpaper has none\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "A project without a photo renders without one, and one without a frame without a frame.\n"
    "Exit status: 0 written; 1 the project is damaged, its photo or frame cannot be read or\n"
    "the output cannot be written; 2 the command line is wrong.\n";

struct Options {
    std::string installFolder;
    output::OutputProfile profile = output::OutputProfile::QuickJpeg;
    std::optional<int> quality;
    std::string project;
    std::string output;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "quillory-render: %s\n", message.c_str());
    return 1;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "quillory-render: %s\n%s", message.c_str(), Usage);
    return 2;
}

// Parses the command line; an exit status when the program is to stop (help or an error).
std::optional<int> ParseArguments(const std::vector<std::string>& arguments, Options& options) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string* { return i + 1 < arguments.size() ? &arguments[++i] : nullptr; };
        if (argument == "--help" || argument == "-h") {
            std::printf("%s%s", Usage, Help);
            return 0;
        } else if (argument == "--version") {
            std::printf("quillory-render %s\n", QUILLORY_VERSION);
            return 0;
        } else if (argument == "--install-folder") {
            const std::string* folder = value();
            if (folder == nullptr || folder->empty()) return UsageError("--install-folder needs a folder");
            options.installFolder = *folder;
            if (options.installFolder.back() != '/') options.installFolder += '/';
        } else if (argument == "--profile") {
            const std::string* name = value();
            std::optional<output::OutputProfile> profile = name ? render_options::ProfileNamed(*name) : std::nullopt;
            if (!profile) return UsageError("--profile is one of quick, saved, highres, wallpaper");
            options.profile = *profile;
        } else if (argument == "--quality") {
            const std::string* text = value();
            options.quality = text ? render_options::QualityNamed(*text) : std::nullopt;
            if (!options.quality) return UsageError("--quality is a whole number from 0 to 100");
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
            return UsageError("unknown option " + argument);
        } else {
            if (argument == "--") {
                files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
                break;
            }
            files.push_back(argument);
        }
    }
    if (files.size() != 2) return UsageError("expected a project file and an output file");
    // Read and written under their plain names, so that every message shows those. An output
    // that ends in a separator keeps it, and is refused as the folder it names.
    options.project = platform::ShownPath(files[0]);
    options.output = files[1].empty() || files[1].back() == '/' ? files[1] : platform::ShownPath(files[1]);
    return std::nullopt;
}

// The frame art of the composition's format, or why there is none.
platform::Result<imaging::Image> LoadFormatFrame(const model::Composition& composition) {
    const std::string artFolder(model::FormatRow(composition.printFormat).artFolder);
    imaging::Image art = catalogue::LoadFrameImage(artFolder, composition.groupName, composition.frameName);
    if (!art.Empty()) return art;
    const std::string pack = program::InstallPath(artFolder + "/" + composition.groupName + "/frame.pak");
    if (!platform::FileExists(pack)) {
        return platform::Fail("the frame pack \"" + pack + "\" of the project's frame group is missing");
    }
    const std::string reason = archive::LastArchiveError();
    return platform::Fail("the frame \"" + composition.frameName + "\" cannot be read from \"" + pack + "\"" +
                          (reason.empty() ? std::string() : ": " + reason));
}

// The output must not be one of the files the render reads, under any name: written first,
// it would be read as what it is not, or replace what the user keeps.
std::optional<std::string> OutputThatIsAnInput(const Options& options, const model::Composition& composition) {
    std::vector<std::pair<std::string, std::string>> inputs = {{"project file", options.project}};
    if (!composition.photoFile.empty()) inputs.emplace_back("photo", composition.photoFile);
    if (!composition.groupName.empty()) {
        const std::string artFolder(model::FormatRow(composition.printFormat).artFolder);
        inputs.emplace_back("frame pack", program::InstallPath(artFolder + "/" + composition.groupName + "/frame.pak"));
    }
    for (const auto& [what, path] : inputs) {
        if (platform::IsSameFile(options.output, path)) {
            return "the output \"" + platform::ShownPath(options.output) + "\" is the " + what + " \"" +
                   platform::ShownPath(path) + "\" that is rendered; choose another output file";
        }
    }
    return std::nullopt;
}

int Render(const Options& options) {
    platform::Result<projects::ProjectFile> project = projects::ReadProjectAt(options.project);
    if (!project) return Fail(project.ErrorMessage());

    model::Composition composition;
    projects::ApplyProjectFields(project.Value(), composition);
    model::PlaceCanvas(composition);
    if (std::optional<std::string> refusal = OutputThatIsAnInput(options, composition)) return Fail(*refusal);
    if (std::optional<std::string> refusal = render_options::OutputNameRefusal(options.output, options.profile))
        return Fail(*refusal);

    // The photo decodes and the frame art loads on threads of their own (when they can be had)
    // while this thread, the one that draws the captions, loads their fonts. All three only
    // read the composition; the frame's thread alone uses the pack reader.
    std::future<platform::Result<imaging::Image>> photo;
    if (!composition.photoFile.empty()) {
        photo = std::async(std::launch::async | std::launch::deferred, projects::DecodeProjectPhoto,
                           composition.photoFile, composition.flipHorizontal, composition.flipVertical,
                           output::PhotoLongSideOnOutput(composition, options.profile));
    }
    std::future<platform::Result<imaging::Image>> frameArt;
    if (!composition.groupName.empty() && !composition.frameName.empty()) {
        frameArt = std::async(std::launch::async | std::launch::deferred, LoadFormatFrame, std::cref(composition));
    }
    output::PrepareRender(composition, options.profile);
    std::optional<platform::Result<imaging::Image>> frame;
    if (frameArt.valid()) frame = frameArt.get();
    if (photo.valid()) {
        platform::Result<imaging::Image> decoded = photo.get();
        if (!decoded) return Fail("the project's photo cannot be read: " + decoded.ErrorMessage());
        composition.photoImage = decoded.TakeValue();
    }
    if (frame) {
        if (!frame->Ok()) return Fail(frame->ErrorMessage());
        // Only the renderer's full-size art is wanted; the canvas copy is never drawn here.
        model::FrameImage(composition, composition.printFormat) = frame->TakeValue();
    }

    // Given up to the render, which lets the photo and frame go before the picture is encoded.
    platform::Result<void> written = output::RenderToFile(std::move(composition), options.profile, options.output);
    if (!written) return Fail(written.ErrorMessage());
    return 0;
}

int Run(int argc, char** argv) {
    if (batch::IsBatchCommandLine(argc, argv)) return batch::RunBatch(argc, argv);
    Options options;
    if (std::optional<int> status = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options)) {
        return *status;
    }

    program::ProgramSettings& settings = program::Settings();
    settings.installFolder = options.installFolder.empty()
                                 ? program::FindInstallFolder(platform::ExecutablePath(), program::ArtMirror::LeaveAsIs)
                                 : options.installFolder;
    // The quality the program would use, read but never written; --quality stands for it.
    program::ReadStartupSettings();
    if (options.quality) settings.jpegQuality = *options.quality;
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);

    return Render(options);
}

}  // namespace

// Whatever escapes the render ends it with a reason, not with an abort.
int main(int argc, char** argv) {
    // Past a file size limit a write fails (and is reported) instead of ending the process
    // with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("there is not enough memory for this render");
    } catch (const std::exception& error) {
        return Fail(std::string("the render stopped: ") + error.what());
    } catch (...) {
        return Fail("the render stopped on an unknown failure");
    }
}
