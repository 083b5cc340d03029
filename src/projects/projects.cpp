// Saving and reopening the current creation, and the project numbers.
//
// Order matters in both directions. A save releases the old preview before its picture is
// written again, renders the picture before the project file, and writes the two settings
// last, even when a file failed (the numbers stay right either way). A load changes the
// numbers before it looks at the file, as the main menu and the project browser expect, but
// reads and checks the whole file before it touches the composition, so a damaged file
// leaves the current creation exactly as it was.
#include "projects/projects.h"

#include <cstdio>
#include <future>
#include <limits>
#include <optional>
#include <vector>

#include "catalogue/frame_groups.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "output/renderer.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "projects/project_file.h"

namespace projects {

namespace {

std::string NumberedName(std::int32_t number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%.5d.%s", number, extension);
    return name;
}

std::string MyFramesPath(const std::string& fileName) { return program::InstallPath("MyFrames/" + fileName); }

void LoadFrames(model::Composition& composition) {
    // A creation without a frame has nothing to look up in any pack.
    catalogue::FrameArt art;
    if (!composition.groupName.empty() && !composition.frameName.empty()) {
        art = catalogue::LoadFrameArt(composition.groupName, composition.frameName);
    }
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        model::SetFrameImage(composition, format, std::move(art[model::FormatRow(format).slot]));
    }
}

struct ProjectRead {
    LoadOutcome outcome = LoadOutcome::Loaded;
    std::string reason;
    ProjectFile project;
};

// The whole file read and checked. Its size is checked before it is read, so a huge file of
// that name costs nothing.
ProjectRead ReadCheckedProject(const std::string& path) {
    if (!platform::FileExists(path)) return {LoadOutcome::Missing, "There is no project \"" + path + "\".", {}};
    const std::string refused = "\"" + path + "\" cannot be opened. ";
    if (std::optional<std::uint64_t> size = platform::FileSize(path)) {
        platform::Result<void> sized = CheckProjectFileSize(*size);
        if (!sized) return {LoadOutcome::Damaged, refused + sized.ErrorMessage(), {}};
    }
    platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(path, ProjectFileBytes);
    if (!bytes) return {LoadOutcome::Unreadable, "The project could not be opened. " + bytes.ErrorMessage(), {}};
    platform::Result<ProjectFile> project = ReadProjectFile(bytes.Value());
    if (!project) return {LoadOutcome::Damaged, refused + project.ErrorMessage(), {}};
    return {LoadOutcome::Loaded, std::string(), project.TakeValue()};
}

}  // namespace

std::string ProjectFileName(std::int32_t number) { return NumberedName(number, "qlp"); }
std::string PictureFileName(std::int32_t number) { return NumberedName(number, "jpg"); }

std::int32_t ProjectNumberFromName(std::string_view fileName) {
    std::string_view digits = fileName.size() > 6 ? fileName.substr(6, 5) : std::string_view();
    std::size_t at = 0;
    while (at < digits.size() && (digits[at] == ' ' || (digits[at] >= '\t' && digits[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) negative = digits[at++] == '-';
    std::int32_t number = 0;
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at) {
        number = number * 10 + (digits[at] - '0');
    }
    return negative ? -number : number;
}

bool ProjectNumberFits(std::int32_t number) { return ProjectNumberFromName(ProjectFileName(number)) == number; }

void TakeNextProjectNumber() {
    program::ProjectState& project = program::TheProjectState();
    platform::ReadSettingNumber("KVNextProject", project.currentProjectNumber);
    // Numbers only grow; at the very top of the range there is nothing higher to give.
    const std::int32_t current = project.currentProjectNumber;
    project.nextProjectNumber = current == std::numeric_limits<std::int32_t>::max() ? current : current + 1;
    (void)platform::WriteSettingNumber("KVNextProject", project.nextProjectNumber);
}

void ReserveCurrentProjectNumber() {
    program::ProjectState& project = program::TheProjectState();
    const std::int32_t current = project.currentProjectNumber;
    std::int32_t next = 0;
    if (platform::ReadSettingNumber("KVNextProject", next) && next > current) {
        project.nextProjectNumber = next;
        return;
    }
    if (current == std::numeric_limits<std::int32_t>::max()) return;
    project.nextProjectNumber = current + 1;
    (void)platform::WriteSettingNumber("KVNextProject", project.nextProjectNumber);
}

void SaveProject() {
    model::Composition& composition = model::TheComposition();
    if (composition.photoImage.Empty()) return;
    program::ProjectState& project = program::TheProjectState();
    const std::int32_t number = project.currentProjectNumber;
    if (!ProjectNumberFits(number)) {
        // Saving would write a file that reopens as another project and overwrites it.
        platform::ReportFailure("Quillory", "The project could not be saved: its number " + std::to_string(number) +
                                                " is beyond the highest project number, 99999.");
        return;
    }

    (void)platform::CreateFolder(program::InstallPath("MyFrames"));
    const std::string projectPath = MyFramesPath(ProjectFileName(number));
    const std::string picturePath = MyFramesPath(PictureFileName(number));
    std::vector<std::string> failures;

    project.projectPreview = imaging::Image();
    platform::Result<void> rendered = output::RenderToFile(output::OutputProfile::QuickJpeg, picturePath);
    if (rendered) {
        platform::Result<imaging::Image> preview = imaging::Image::DecodeFile(picturePath);
        if (preview) {
            project.projectPreview = preview.TakeValue();
        } else {
            failures.push_back(preview.ErrorMessage());
        }
    } else {
        failures.push_back(rendered.ErrorMessage());
    }

    platform::Result<void> written =
        platform::WriteFileReplacing(projectPath, WriteProjectFile(ProjectFromComposition(composition)));
    if (!written) failures.push_back(written.ErrorMessage());

    (void)platform::WriteSettingNumber("CurrentFrame", program::Settings().frameCounter);
    (void)platform::WriteSettingNumber("KVCurrentProject", number);

    if (!failures.empty()) {
        std::string text = "The project could not be saved completely; what was saved before is kept.";
        for (const std::string& failure : failures) text += "\n" + failure;
        platform::ReportFailure("Quillory", text);
    }
}

platform::Result<ProjectFile> ReadProjectAt(const std::string& path) {
    ProjectRead read = ReadCheckedProject(path);
    if (read.outcome != LoadOutcome::Loaded) return platform::Fail(read.reason);
    return std::move(read.project);
}

platform::Result<imaging::Image> DecodeProjectPhoto(const std::string& photoFile, bool flipHorizontal,
                                                    bool flipVertical, int shrinkToLongSide) {
    platform::Result<imaging::Image> photo = shrinkToLongSide > 0
                                                 ? imaging::Image::DecodeFileShrunk(photoFile, shrinkToLongSide)
                                                 : imaging::Image::DecodeFile(photoFile);
    if (!photo) return photo;
    // The file holds the photo unmirrored; the flags say what the flip buttons had done.
    if (flipHorizontal) photo.Value().RotateFlip(imaging::Flip::LeftRight);
    if (flipVertical) photo.Value().RotateFlip(imaging::Flip::TopBottom);
    return photo;
}

LoadReport OpenProject(const std::string& fileName) {
    const std::string path = MyFramesPath(fileName);
    program::ProjectState& project = program::TheProjectState();
    const std::int32_t number = ProjectNumberFromName(fileName);
    program::Settings().frameCounter = number;
    project.currentProjectNumber = number;
    (void)platform::WriteSettingNumber("KVCurrentProject", number);
    platform::ReadSettingNumber("KVNextProject", project.nextProjectNumber);

    ProjectRead read = ReadCheckedProject(path);
    switch (read.outcome) {
    case LoadOutcome::Loaded: break;
    case LoadOutcome::Missing:
        // The normal state before the first save: the callers go on to the frame browser.
        std::fprintf(stderr, "quillory: %s\n", read.reason.c_str());
        return {read.outcome, read.reason};
    case LoadOutcome::Unreadable:
    case LoadOutcome::Damaged: platform::ReportFailure("Quillory", read.reason); return {read.outcome, read.reason};
    }

    model::Composition& composition = model::TheComposition();
    ApplyProjectFields(read.project, composition);
    composition.selectedCaption = -1;
    model::RecountCaptions(composition);
    // The old photo goes first, so that two photos are never held at once. The new one
    // decodes on a thread of its own while the frames load (the two share nothing), or on
    // this thread when no other can be had.
    composition.photoImage = imaging::Image();
    ++composition.photoGeneration;
    std::future<platform::Result<imaging::Image>> photo;
    if (!composition.photoFile.empty()) {
        photo = std::async(std::launch::async | std::launch::deferred, DecodeProjectPhoto, composition.photoFile,
                           composition.flipHorizontal, composition.flipVertical, 0);
    }

    model::PlaceCanvas(composition);
    LoadFrames(composition);
    if (!model::FrameImage(composition, model::PrintFormat::Format4x6).Empty()) {
        catalogue::OpenFrameGroup("4X6", composition.groupName);
    }

    if (photo.valid()) {
        platform::Result<imaging::Image> decoded = photo.get();
        if (decoded) {
            composition.photoImage = decoded.TakeValue();
            ++composition.photoGeneration;
        } else {
            // The project opens without its photo, as when the file has gone.
            std::fprintf(stderr, "quillory: %s\n", decoded.ErrorMessage().c_str());
        }
    }
    return {LoadOutcome::Loaded, std::string()};
}

bool LoadProject(const std::string& fileName) { return OpenProject(fileName).outcome == LoadOutcome::Loaded; }

ProjectNumbers CurrentProjectNumbers() {
    const program::ProjectState& project = program::TheProjectState();
    ProjectNumbers numbers;
    numbers.currentProjectNumber = project.currentProjectNumber;
    numbers.nextProjectNumber = project.nextProjectNumber;
    numbers.frameCounter = program::Settings().frameCounter;
    numbers.storedCurrentProject = 0;
    numbers.hasStoredCurrentProject = platform::ReadSettingNumber("KVCurrentProject", numbers.storedCurrentProject);
    return numbers;
}

void RestoreProjectNumbers(const ProjectNumbers& numbers) {
    program::ProjectState& project = program::TheProjectState();
    project.currentProjectNumber = numbers.currentProjectNumber;
    project.nextProjectNumber = numbers.nextProjectNumber;
    program::Settings().frameCounter = numbers.frameCounter;
    if (numbers.hasStoredCurrentProject) {
        (void)platform::WriteSettingNumber("KVCurrentProject", numbers.storedCurrentProject);
    }
}

}  // namespace projects
