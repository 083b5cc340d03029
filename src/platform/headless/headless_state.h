// Inside the headless backend: the state its files share, all of it forgotten by Reset().
// Nothing outside src/platform/headless includes this header.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace platform::headless::detail {

struct ScheduledInput {
    std::uint32_t due = 0;  // in Milliseconds()
    std::function<void()> action;
};

struct Picture {
    Size size;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB32
};

struct ControlState {
    ControlKind kind = ControlKind::NumberBox;
    std::string text;
    std::vector<std::string> items;  // sorted as LessIgnoringAsciiCase orders them
    int selected = -1;
    TextFormat format;
};

struct DialogAnswer {
    DialogKind kind = DialogKind::MessageBox;
    std::optional<std::string> path;
    std::optional<Colour> colour;
    std::optional<std::array<Colour, 16>> customColours;
    MessageAnswer answer = MessageAnswer::Ok;
    bool confirm = false;
    std::string settings;
    std::optional<PageMeasurements> measurements;
    std::function<std::optional<PageMeasurements>()> typeMeasurements;
    std::function<void()> whileShown;  // run while the dialog is up, before it answers
};

struct CursorRecord {
    CursorKind kind = CursorKind::Arrow;
    std::string file;  // animated cursors
};

struct State {
    Size screen{1280, 1024};
    double dpiX = 96;
    double dpiY = 96;
    FailureHandler onFailure;
    std::vector<std::string> failures;

    bool virtualClock = false;
    std::vector<ScheduledInput> scheduled;  // by due time, then by order of scheduling
    std::optional<int> quitCode;

    std::map<WindowId, Picture> presented;
    std::map<WindowId, int> presentCount;
    int presentsTotal = 0;

    std::map<WindowId, ControlState> controls;

    std::deque<DialogAnswer> answers;
    std::vector<DialogRecord> dialogs;

    std::vector<SoundRecord> sounds;
    std::function<void()> soundProbe;
    std::vector<std::string> pagesOpened;
    std::string openWebPageFailure;
    std::vector<std::string> wallpapers;

    std::map<CursorId, CursorRecord> animatedCursors;
    CursorId nextCursor = 100;
    CursorId overrideCursor = 0;
    std::vector<CursorId> cursorOverrides;

    std::map<WindowId, int> raises;
    std::map<int, std::function<void()>> watchedDescriptors;

    PrinterSetup printer;
    std::vector<PrintJob> printJobs;
};

State& GetState();
// Records a failure and hands it to the failure handler.
void Fail(const std::string& failure);

}  // namespace platform::headless::detail
