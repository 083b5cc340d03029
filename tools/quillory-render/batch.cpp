/*
 * Frames many photos with one frame in a single run. RunBatch parses the command line, fills the
 * program-wide settings, then finds, loads and reduces the frame and, with --fit, works out its
 * opening. All of that happens once, before the first photo. Each photo then becomes a Job that
 * Frame decodes, places, renders and writes on a worker thread, leaving any problem in the Job to
 * be reported in order. The workers share the Batch and the frame's pixels without changing them,
 * so the settings must be complete before they start.
 */
#include "batch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "imaging/image.h"
#include "imaging/parallel_bands.h"
#include "model/composition.h"
#include "model/photo_fit.h"
#include "model/print_format.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "projects/projects.h"
#include "render_options.h"

namespace batch {

namespace {

namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: quillory-render [--install-folder DIR] --frame GROUP/FRAME --format FORMAT [--fit]\n"
    "                       [--profile quick|saved|highres|wallpaper] [--quality N]\n"
    "                       PHOTO... --output-folder DIR\n";

constexpr const char* Help =
    "\n"
    "Frames every PHOTO with one frame, as a new creation from that photo would frame it, and\n"
    "writes DIR/NAME.jpg for each (NAME.bmp with the wallpaper profile), NAME being the photo's\n"
    "file name without its extension; a name that two photos share, or that would overwrite a\n"
    "photo, gets \"-2\", \"-3\" and so on. No project is made and no setting is written.\n"
    "\n"
    "  --frame GROUP/FRAME   a frame of the install folder's frame groups, for example\n"
    "                        \"Modern Gallery/Gallery Black\" (the \".png\" may be left out)\n"
    "  --format FORMAT       8x10, 10x8, 8.5x11, 11x8.5, 5x7, 7x5, 4x6 or 6x4\n"
    "  --fit                 each photo scaled and placed to just cover the frame's opening;\n"
    "                        without it the photo sits at the canvas's top-left corner, its\n"
    "                        long side filling the canvas, as a photo newly loaded does\n"
    "  --profile NAME        as for a project (default: saved, the program's JPEG quality)\n"
    "  --quality N           JPEG quality 0 to 100 for saved and highres\n"
    "  --output-folder DIR   an existing folder for the pictures\n"
    "\n"
    "The photos are framed on all cores. A photo that cannot be read or written is reported\n"
    "and the others are still framed. Exit status: 0 all framed; 1 some photo, or the frame,\n"
    "could not be read or written; 2 the command line is wrong.\n";

// Starts out with the values that hold when an option is not given. An empty group, output folder
// or photo list and an unset format mean "missing", which ParseArguments tests at its end.
struct Options {
    std::string installFolder;
    output::OutputProfile profile = output::OutputProfile::SavedJpeg;
    std::optional<int> quality;
    std::string group;
    std::string frame;
    std::optional<model::PrintFormat> format;
    bool fit = false;
    std::string outputFolder;
    std::vector<std::string> photos;
};

// For mistakes in the command line: prints the usage and returns 2, which ParseArguments hands on
// as its own result. Fail, below, is for a command line that was right and work that could not be
// done.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "quillory-render: %s\n%s", message.c_str(), Usage);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "quillory-render: %s\n", message.c_str());
    return 1;
}

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of accented letters have where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Lists what there is for an error message: A and B give "A", "B", and an empty list gives the
// word none without quotes.
std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + ("\"" + name + "\"");
    return joined.empty() ? "none" : joined;
}

// Formats go by the names their workspace buttons carry: "8_5x11.png" is 8.5x11 (8_5x11 is
// taken too), the X in either case.
std::optional<model::PrintFormat> FormatNamed(std::string_view name) {
    // For "8.5X11" the wanted name is 8.5x11; the button image 8_5x11.png gives the stem 8_5x11
    // and the dotted form 8.5x11, and the second matches. For 4x6 both forms are the same.
    const std::string wanted = Lowercase(name);
    for (model::PrintFormat format : model::ButtonOrder) {
        std::string stem(model::FormatRow(format).buttonImage);
        stem = Lowercase(stem.substr(0, stem.rfind('.')));
        std::string dotted = stem;
        std::replace(dotted.begin(), dotted.end(), '_', '.');
        if (wanted == stem || wanted == dotted) return format;
    }
    return std::nullopt;
}

// Parses the command line; an exit status when the program is to stop (help or an error).
std::optional<int> ParseArguments(const std::vector<std::string>& arguments, Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Steps `i` on to the option's value, so that the loop does not meet it again as an
        // argument. It takes whatever comes next, even something that starts with a dash, and
        // gives null at the end of the line.
        auto value = [&]() -> const std::string* { return i + 1 < arguments.size() ? &arguments[++i] : nullptr; };
        if (argument == "--help" || argument == "-h") {
            std::printf("%s%s", Usage, Help);
            return 0;
        } else if (argument == "--install-folder") {
            const std::string* folder = value();
            if (folder == nullptr || folder->empty()) return UsageError("--install-folder needs a folder");
            options.installFolder = *folder;
            // The folder is kept with a closing slash, as the setting it goes into is a prefix to
            // which names are added.
            if (options.installFolder.back() != '/') options.installFolder += '/';
        } else if (argument == "--profile") {
            const std::string* name = value();
            std::optional<output::OutputProfile> profile = name ? render_options::ProfileNamed(*name) : std::nullopt;
            if (!profile) return UsageError("--profile is one of quick, saved, highres, wallpaper");
            options.profile = *profile;
        } else if (argument == "--quality") {
            const std::string* text = value();
            // A missing value and one that is no valid quality both leave the option unset, so a
            // single test refuses the two.
            options.quality = text ? render_options::QualityNamed(*text) : std::nullopt;
            if (!options.quality) return UsageError("--quality is a whole number from 0 to 100");
        } else if (argument == "--frame") {
            const std::string* frame = value();
            // The first slash parts the two names: "Modern Gallery/Gallery Black" gives the group
            // Modern Gallery and the frame Gallery Black. A missing value yields npos as well, and
            // that test comes first, so the frame pointer is not followed when it is null.
            const std::size_t slash = frame ? frame->find('/') : std::string::npos;
            if (slash == std::string::npos || slash == 0 || slash + 1 == frame->size()) {
                return UsageError("--frame is a frame group and a frame, as GROUP/FRAME");
            }
            options.group = frame->substr(0, slash);
            options.frame = frame->substr(slash + 1);
        } else if (argument == "--format") {
            const std::string* name = value();
            options.format = name ? FormatNamed(*name) : std::nullopt;
            if (!options.format) {
                return UsageError("--format is one of 8x10, 10x8, 8.5x11, 11x8.5, 5x7, 7x5, 4x6, 6x4" +
                                  (name ? std::string(", not \"") + *name + "\"" : std::string()));
            }
        } else if (argument == "--fit") {
            options.fit = true;
        } else if (argument == "--output-folder") {
            const std::string* folder = value();
            if (folder == nullptr || folder->empty()) return UsageError("--output-folder needs a folder");
            options.outputFolder = *folder;
        } else if (argument == "--") {
            // Everything after "--" is a photo, which lets a file name start with a dash.
            options.photos.insert(options.photos.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  arguments.end());
            break;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return UsageError("unknown option " + argument);
        } else {
            options.photos.push_back(argument);
        }
    }
    // Tested only after the whole line is read, so the options may come in any order and --help
    // wins over a missing one.
    if (options.group.empty()) return UsageError("batch framing needs --frame GROUP/FRAME");
    if (!options.format) return UsageError("batch framing needs --format");
    if (options.outputFolder.empty()) return UsageError("batch framing needs --output-folder DIR");
    if (options.photos.empty()) return UsageError("no photos to frame");
    std::error_code error;
    // Checked before any frame or photo is read: a mistyped folder would otherwise show up as a
    // failed write for each photo.
    if (!fs::is_directory(options.outputFolder, error)) {
        return UsageError("the output folder \"" + platform::ShownPath(options.outputFolder) +
                          "\" does not exist or is not a folder");
    }
    return std::nullopt;
}

// ----- The frame -----

std::vector<std::string> GroupsIn(const std::string& artFolder) {
    // An art folder that cannot be listed counts as one without groups, and FindFrame then says
    // "groups: none". Sorting gives the message a steady order.
    std::vector<std::string> groups;
    for (const std::string& name :
         platform::ListFolder(program::InstallPath(artFolder)).value_or(std::vector<std::string>{})) {
        if (!name.starts_with(".")) groups.push_back(name);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

struct ChosenFrame {
    std::string entryName;  // empty when the frame is not there
    std::string problem;    // why not, naming what there is instead
};

// The group's pack entry that --frame names: its entry name, or the name the frame browser
// shows under it (the entry name without its extension), letters in either case.
ChosenFrame FindFrame(const std::string& artFolder, const std::string& group, const std::string& frame) {
    const std::vector<std::string> groups = GroupsIn(artFolder);
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
        return {"", "there is no frame group \"" + group + "\" in " + program::InstallPath(artFolder) +
                        " (groups: " + Joined(groups) + ")"};
    }
    // The error text is fetched in the same statement that reports the failure, before another
    // archive call can replace it.
    if (!archive::OpenPackArchive(artFolder, group + "//frame.pak")) {
        return {"", "the frame pack of \"" + group + "\" cannot be read: " + archive::LastArchiveError()};
    }
    archive::ListArchiveNames();
    const archive::EntryNameTable& list = archive::EntryNameList();
    std::vector<std::string> captions;
    std::string found;
    for (int row = 0; row < list.count; ++row) {
        const std::string entry = list.Row(row);
        const std::string caption = catalogue::FrameCaption(entry);
        captions.push_back(caption);
        // The first match is kept, so of two entries with the same caption the earlier one wins.
        // The loop runs on after a match, since the captions are also collected for the message
        // used when nothing matches.
        if (found.empty() && (Lowercase(entry) == Lowercase(frame) || Lowercase(caption) == Lowercase(frame))) {
            found = entry;
        }
    }
    // Closed ahead of both returns. The names were copied into strings of our own, so they can
    // still be used afterwards.
    archive::CloseAllPackArchives();
    if (found.empty())
        return {"",
                "the frame group \"" + group + "\" has no frame \"" + frame + "\" (frames: " + Joined(captions) + ")"};
    return {found, ""};
}

// The frame art as the renderer draws it into an output of `values`' size: a frame larger than
// the output reduced once, here, exactly as each render would reduce it (each side cut to the
// output's, never grown), so that no render reduces it again. The photos' compositions share
// it, read only.
imaging::Image OutputFrame(const imaging::Image& art, const output::ProfileValues& values) {
    // Each side is limited by itself. For an output of 1800 by 1200, art of 3000 by 1000 becomes
    // 1800 by 1000, while art of 1500 by 1000 already fits and is shared without a new picture
    // being made.
    if (art.Width() <= values.width && art.Height() <= values.height) return art.Share();
    return art.Thumbnail(std::min(values.width, art.Width()), std::min(values.height, art.Height()));
}

// ----- The photos -----

// Where each photo's picture goes: DIR/NAME.EXT after the photo's file name; a name taken by
// an earlier photo of the batch, or one that is a photo of the batch itself, gets "-2", "-3"...
std::vector<std::string> OutputPaths(const std::vector<std::string>& photos, const std::string& folder,
                                     const std::string& extension) {
    std::set<fs::path> inputs;
    std::error_code error;
    // Resolved paths are kept so that a photo given by a relative name or through a link is still
    // recognised when an output would land on it.
    for (const std::string& photo : photos) inputs.insert(fs::weakly_canonical(photo, error));
    std::set<std::string> taken;
    std::vector<std::string> paths;
    for (const std::string& photo : photos) {
        std::string stem = fs::path(photo).stem().string();
        // A path with a closing slash has no file name and so an empty stem; without this the
        // output would be named by its extension alone.
        if (stem.empty()) stem = "photo";
        // With x.jpg and then sub/x.png, the first gets x.jpg and the second x-2.jpg. If x.jpg
        // itself lies in the output folder, they get x-2.jpg and x-3.jpg. Both sets are finite, so
        // a free number turns up. Other files already in the folder are not looked at.
        for (int number = 1;; ++number) {
            std::string name = stem;
            if (number > 1) name.append("-").append(std::to_string(number));
            name += extension;
            const fs::path path = fs::path(folder) / name;
            if (taken.count(name) || inputs.count(fs::weakly_canonical(path, error))) continue;
            taken.insert(name);
            paths.push_back(path.string());
            break;
        }
    }
    return paths;
}

// What all photos have in common. It is filled before the workers start and passed to them as
// const, so they need no lock to read it.
struct Batch {
    model::PrintFormat format = model::PrintFormat::Format6x4;
    output::OutputProfile profile = output::OutputProfile::SavedJpeg;
    // Left unset without --fit; Frame takes that as the sign to leave the photo at its first
    // placement.
    std::optional<model::FitOpenings> openings;  // with --fit
};

struct Job {
    std::string photo;
    std::string output;
    imaging::Image frame;  // a share of the output frame, made on the calling thread
    std::string problem;   // a sentence naming the photo; empty when framed
};

// One photo, on a thread of its own: decoded, placed, rendered and written.
void Frame(const Batch& batch, Job& job) {
    // Every photo has a composition of its own, so nothing placed or fitted for one can reach
    // another on a different thread.
    model::Composition composition;
    composition.printFormat = batch.format;
    model::PlaceCanvas(composition);
    // The frame is moved out of the Job, which holds none afterwards; a Job can therefore be
    // framed only once.
    model::FrameImage(composition, batch.format) = std::move(job.frame);
    // Decoded as quillory-render decodes a project's photo at the new creation's placement.
    const int shrinkTo = output::PhotoLongSideOnOutput(composition, batch.profile);
    platform::Result<imaging::Image> decoded = projects::DecodeProjectPhoto(job.photo, false, false, shrinkTo);
    if (!decoded) {
        job.problem = decoded.ErrorMessage();
        return;
    }
    // The path is kept only for a project file, which a batch does not write.
    const std::string path = model::PhotoPathFits(job.photo) ? job.photo : std::string();
    // The path is dropped when it is too long for a composition to hold, and the photo is framed
    // all the same. SetPhoto refuses a picture it cannot take, and the Job then ends with a
    // problem and no output file.
    if (model::SetPhoto(composition, decoded.TakeValue(), path) != model::SetPhotoResult::Taken) {
        job.problem = "The photo \"" + job.photo + "\" holds no picture.";
        return;
    }
    if (batch.openings) {
        model::FitPhotoToOpening(composition, *batch.openings);
        // A photo fitted larger than it was decoded for, and perhaps shrunk on load, is decoded
        // again for the fitted size; shrinking keeps the proportions, so the fit stays.
        const int longSide = std::max(composition.photoImage.Width(), composition.photoImage.Height());
        const int needed = output::PhotoLongSideOnOutput(composition, batch.profile);
        // A long side below shrinkTo means the photo was not shrunk, so reading it again would
        // gain nothing. With shrinkTo 1800, a 4000 pixel photo read at 1800 but fitted to 2400 is
        // read again for 2400; a 1200 pixel photo stays as it is.
        if (longSide >= shrinkTo && longSide < needed) {
            decoded = projects::DecodeProjectPhoto(job.photo, false, false, needed);
            if (!decoded) {
                job.problem = decoded.ErrorMessage();
                return;
            }
            // Only the pixels are replaced. Going through SetPhoto again would place the photo
            // anew and lose the fit.
            composition.photoImage = decoded.TakeValue();
        }
    }
    platform::Result<platform::Bytes> picture = output::RenderToBytes(composition, batch.profile);
    if (!picture) {
        job.problem = "The photo \"" + job.photo + "\" could not be framed: " + picture.ErrorMessage();
        return;
    }
    // The finished picture is held as bytes by now, so the decoded images can be let go before the
    // write; with a photo on every core they would add up.
    model::ReleaseImages(composition);
    platform::Result<void> written = platform::WriteFileReplacing(job.output, picture.Value());
    if (!written) job.problem = "The framed photo \"" + job.photo + "\" was not saved: " + written.ErrorMessage();
}

}  // namespace

// Either option alone is enough, so a batch command that lacks the other one reaches
// ParseArguments and gets its message about what is missing. The search stops at "--", behind
// which the same words would be file names.
bool IsBatchCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "--frame" || argument == "--output-folder") return true;
    }
    return false;
}

int RunBatch(int argc, char** argv) {
    Options options;
    if (std::optional<int> status = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options)) {
        return *status;
    }
    program::ProgramSettings& settings = program::Settings();
    // The folder is set before the startup settings are read and before the frame is looked up, as
    // InstallPath takes no folder and works from this setting.
    settings.installFolder =
        options.installFolder.empty() ? program::FindInstallFolder(platform::ExecutablePath()) : options.installFolder;
    program::ReadStartupSettings();  // the JPEG quality the program would use, never written
    // Comes after ReadStartupSettings, which would otherwise put the saved quality over the one
    // asked for. It stays in the settings because the render call is given only a composition and
    // a profile.
    if (options.quality) settings.jpegQuality = *options.quality;
    // Archive failures are turned into this program's own messages through LastArchiveError, so
    // the archive code must not report them as well.
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);

    Batch batch;
    batch.format = *options.format;
    batch.profile = options.profile;
    const std::string artFolder(model::FormatRow(batch.format).artFolder);
    const ChosenFrame chosen = FindFrame(artFolder, options.group, options.frame);
    // A frame or group that does not exist counts as a mistake in the command line and exits with
    // 2; a frame that exists but cannot be read exits with 1 below.
    if (chosen.entryName.empty()) return UsageError(chosen.problem);
    imaging::Image art = catalogue::LoadFrameImage(artFolder, options.group, chosen.entryName);
    if (art.Empty()) {
        const std::string reason = archive::LastArchiveError();
        return Fail("the frame \"" + chosen.entryName + "\" of \"" + options.group + "\" cannot be read" +
                    (reason.empty() ? std::string() : ": " + reason));
    }
    if (options.fit) {
        // The opening depends on the frame and the format alone: found once for every photo.
        model::Composition framed;
        // Uses the art in its full size, so this has to come before the art is reduced and let go.
        model::SetFrameImage(framed, batch.format, art.Share());
        model::ApplyFormat(framed, batch.format);
        batch.openings = model::FindFitOpenings(framed);
    }
    const imaging::Image frame = OutputFrame(art, output::ProfileFor(batch.format, batch.profile));
    // Lets go of the full-size art for the length of the batch. If it was small enough to be
    // shared instead of reduced, `frame` still holds the pixels.
    art = imaging::Image();

    const std::string extension = batch.profile == output::OutputProfile::WallpaperBmp ? ".bmp" : ".jpg";
    // All names are settled here, before any worker starts, so two photos with the same name
    // cannot race for one output file.
    const std::vector<std::string> outputs = OutputPaths(options.photos, options.outputFolder, extension);
    int failed = 0;
    // One photo per worker at a time on every core; each render then stays on its worker's
    // thread. Reports come in the photos' order.
    imaging::InRowOrder<Job>(
        static_cast<int>(options.photos.size()), 0,
        [&](int row) {
            // The row is the photo's place on the command line and picks both the photo and its
            // output path, so the two lists must keep the same length and order.
            const std::size_t i = static_cast<std::size_t>(row);
            return Job{options.photos[i], outputs[i], frame.Share(), ""};
        },
        [&](Job& job) { Frame(batch, job); },
        [&](int, Job& job) {
            // A failed photo is counted and reported, and the batch goes on with the rest.
            if (job.problem.empty()) return;
            ++failed;
            std::fprintf(stderr, "quillory-render: %s\n", job.problem.c_str());
        });
    // Each photo either counts as failed or was written, so the rest of the total is the number
    // framed: with 10 photos and 2 failures the line says 8 of 10, and the exit status is 1.
    const int framed = static_cast<int>(options.photos.size()) - failed;
    std::printf("%d of %zu photos framed into %s\n", framed, options.photos.size(), options.outputFolder.c_str());
    return failed > 0 ? 1 : 0;
}

}  // namespace batch
