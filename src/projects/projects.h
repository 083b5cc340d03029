// Projects: the current creation kept in the install folder's "MyFrames" as a numbered pair
// of files, "frame_%.5d.qlp" (the project file) and "frame_%.5d.jpg" (its picture), saved when
// the user leaves the workspace or closes the program and reopened from the main menu and the
// project browser. Also the project numbering: every new creation takes a fresh number.
// Both files are replaced through a temporary file and a rename, so a failed save leaves the
// previous version whole; a failed save is explained to the user. A damaged project file is
// refused with a message and leaves the current creation as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/image.h"
#include "platform/result.h"
#include "projects/project_file.h"

namespace projects {

// "frame_00007.qlp" and "frame_00007.jpg": the number with at least five digits.
std::string ProjectFileName(std::int32_t number);
std::string PictureFileName(std::int32_t number);
// The number in a project or picture file name: the five characters after "frame_" read as
// a decimal number (leading blanks and one sign skipped, stopping at the first non-digit,
// 0 without digits).
std::int32_t ProjectNumberFromName(std::string_view fileName);
// Whether a project can be saved under `number`: its file names must read back as the same
// number, which holds from -9999 to 99999. Higher numbers would be read back as another
// project's and overwrite it on its next save.
bool ProjectNumberFits(std::int32_t number);

// Gives a new creation its number: "KVNextProject" (when set) becomes the current project
// number, and the next number, one more, is written back. "KVCurrentProject" is left for the
// first save.
void TakeNextProjectNumber();

// For a creation that goes on under the current project number without taking a new one: when
// "KVNextProject" is absent or not above currentProjectNumber, one more than it is stored (and
// becomes nextProjectNumber), so that no later creation takes that number again and is saved
// over this one.
void ReserveCurrentProjectNumber();

// Saves the current composition as project currentProjectNumber: its picture (rendered at the
// format's standard size, JPEG quality 30), which also becomes the ProjectPreview, and its
// project file; then "CurrentFrame" and "KVCurrentProject". A creation without a photo is not
// saved and nothing is written. A file that cannot be written is reported in a message box.
void SaveProject();

enum class LoadOutcome {
    Loaded,
    Missing,     // no such project file (for example no project saved yet); nothing was shown
    Unreadable,  // the file exists but cannot be read; reported in a message box
    Damaged,     // the file is no intact project file; reported in a message box
};
struct LoadReport {
    LoadOutcome outcome = LoadOutcome::Missing;
    std::string reason;  // why it failed, a sentence naming the file; empty when loaded
};

// Reopens project `fileName` ("frame_00007.qlp", no folder) into the current composition.
// First, whatever the file holds, the current project number and the FrameCounter become the
// number in the name, "KVCurrentProject" is written with it and "KVNextProject" is read. Then
// the whole file is read and checked; only an intact file changes the composition: its fields
// and captions, all eight frame images (a missing one leaves its format without a frame), the
// canvas placed for its format, the 4x6 frame group opened, the photo decoded and mirrored
// again as the file's flags say.
LoadReport OpenProject(const std::string& fileName);
// OpenProject, true when the project was loaded.
bool LoadProject(const std::string& fileName);

// The project numbers as OpenProject changes them before it opens the file. A caller that
// must not keep those changes when the project fails to open (the project browser) takes them
// before and puts them back afterwards.
struct ProjectNumbers {
    std::int32_t currentProjectNumber = 0;
    std::int32_t nextProjectNumber = 0;
    std::int32_t frameCounter = 0;
    // "KVCurrentProject" as stored, which may name the previous project while a new
    // creation has not been saved yet.
    std::int32_t storedCurrentProject = 0;
    bool hasStoredCurrentProject = false;
};
ProjectNumbers CurrentProjectNumbers();
// Restores the program's values and, when it was stored, "KVCurrentProject".
void RestoreProjectNumbers(const ProjectNumbers& numbers);

// For tools that render a project without making it the current one: the project file at
// `path`, read and checked as OpenProject does, and its photo decoded and mirrored as the
// flags say; with a shrinkToLongSide above 0 a JPEG photo may be shrunk on load, its longer
// side kept at least that long (imaging::Image::DecodeFileShrunk). Both errors name the file.
platform::Result<ProjectFile> ReadProjectAt(const std::string& path);
platform::Result<imaging::Image> DecodeProjectPhoto(const std::string& photoFile, bool flipHorizontal,
                                                    bool flipVertical, int shrinkToLongSide = 0);

}  // namespace projects
