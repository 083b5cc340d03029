// The system's standard dialogs: open and save file, folder, colour, message box, and the
// small form that takes the measurements of a printed calibration page.
// Each runs modally over its owner and returns what the user chose, or nothing when the
// user cancelled. On the headless backend every answer comes from the test's script, and a
// dialog the script did not expect fails the test.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/window.h"

namespace platform {

struct FileFilter {
    std::string name;     // "JPEG"
    std::string pattern;  // "*jpg", "*.png", "*.*"; matched without regard to case
};

struct OpenFileRequest {
    WindowId owner = NoWindow;
    std::string title;
    std::vector<FileFilter> filters;  // the first is selected
    std::string initialFolder;        // empty: the dialog's own choice
};
// The chosen file, which exists.
std::optional<std::string> ShowOpenFileDialog(const OpenFileRequest& request);

struct SaveFileRequest {
    WindowId owner = NoWindow;
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultExtension;  // "jpg": appended to a name typed without any extension
};
// The chosen path; an existing file is not asked about.
std::optional<std::string> ShowSaveFileDialog(const SaveFileRequest& request);

struct FolderRequest {
    WindowId owner = NoWindow;
    std::string title;
};
// The chosen folder as an absolute path without a trailing separator, except the root "/".
std::optional<std::string> ShowFolderDialog(const FolderRequest& request);

// The full colour dialog with sixteen custom colours that the caller keeps between openings.
std::optional<Colour> ShowColourDialog(WindowId owner, Colour initial, std::array<Colour, 16>& customColours);

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Yes, No };
// A Yes/No box answers Yes to Return.
MessageAnswer ShowMessageBox(WindowId owner, const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon);

// The measurements of a printed calibration page, as the user typed them: the mark's
// distances from the paper's left and top edges and the two rulers' lengths, all in one unit.
enum class LengthUnit { Millimetres, Inches };
struct PageMeasurements {
    LengthUnit unit = LengthUnit::Millimetres;
    std::string markFromLeft;
    std::string markFromTop;
    std::string horizontalRuler;
    std::string verticalRuler;
};
struct MeasurementRequest {
    WindowId owner = NoWindow;
    std::string title;
    std::string instructions;  // shown above the four boxes
    PageMeasurements initial;  // what the boxes and the unit start with
};
// The four texts and the unit when the user confirms; they are not checked here.
std::optional<PageMeasurements> ShowMeasurementDialog(const MeasurementRequest& request);

// A user's own action failed: one line on standard error and a message box naming what
// failed and why, with one OK button.
void ReportFailure(const std::string& caption, const std::string& text);

}  // namespace platform
