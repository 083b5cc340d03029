#include "screens/main_menu.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "imaging/graphics.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "output/printing.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/project_state.h"
#include "program/windows.h"
#include "projects/projects.h"
#include "screens/canvas_interaction.h"
#include "screens/options_screen.h"
#include "screens/creation_history.h"
#include "screens/project_browser.h"
#include "screens/splash.h"
#include "screens/workspace.h"
#include "ui/maker_site.h"
#include "ui/skin.h"

namespace screens {

namespace {

using ui::SkinButton;

constexpr platform::Rect PreviewBox{118, 232, 270, 200};
constexpr platform::Rect LoadingOverlay{75, 226, 358, 214};
constexpr float LoadingOpacity = 0.65f;

model::Composition& Creation() { return model::TheComposition(); }
platform::WindowId Canvas() { return program::Windows().canvas; }

// ----- Actions -----

// The current project is not saved: closing the window is the way that keeps it.
void ExitProgram(const SkinButton&) { platform::PostQuitMessage(0); }

// Every box is filled, so that Back, which stores all four, never stores an empty box the user
// did not empty.
void OpenOptions(const SkinButton&) {
    // In the order start-up made the boxes: HORZ_OFF, VERT_OFF, HORZ_PCT, VERT_PCT.
    const program::ProgramWindows& windows = program::Windows();
    const output::PrintCalibration calibration = output::ReadPrintCalibration();
    const std::int32_t values[] = {calibration.horizontalOffset, calibration.verticalOffset,
                                   calibration.horizontalPercent, calibration.verticalPercent};
    for (std::size_t box = 0; box < windows.numberBoxes.size(); ++box) {
        platform::SetControlText(windows.numberBoxes[box], std::to_string(values[box]));
    }
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Options);
}

void ViewFrames(const SkinButton&) {
    model::Composition& creation = Creation();
    model::ClearCaptions(creation);
    creation.photoFile.clear();
    projects::TakeNextProjectNumber();
    program::ResetBrowserToGroups(program::TheBrowserState());
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::FrameBrowser);
    StartHistoryAfresh();
}

void ViewProjects(const SkinButton&) {
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::ProjectBrowser);
    ListProjects();
}

void TakePhoto(ChosenPhoto photo) {
    if (TakeChosenPhoto(std::move(photo))) model::ClearCaptions(Creation());
}

// A new creation from a photo, begun from the screen `from`: the workspace opens empty in 6x4
// under a new number and takes `given`, or without one asks the photo dialog; it stays open
// whether or not a photo is chosen.
void BeginCreationFromPhoto(ui::ScreenId from, std::optional<ChosenPhoto> given) {
    model::Composition& creation = Creation();
    model::ClearCaptions(creation);
    creation.frameIndex = -1;
    creation.frameName.clear();
    creation.groupName.clear();
    program::ResetBrowserToGroups(program::TheBrowserState());
    projects::TakeNextProjectNumber();
    model::ReleaseImages(creation);
    creation.photoFile.clear();
    model::ApplyFormat(creation, model::PrintFormat::Format6x4);
    ui::ShowScreen(from, ui::ScreenId::Workspace);
    std::optional<ChosenPhoto> photo = given ? std::move(given) : OpenPhotoDialog();
    if (photo) TakePhoto(std::move(*photo));
    // The creation begins with its photo: there is nothing before it to undo.
    StartHistoryAfresh();
    platform::SetFocus(Canvas());
}

void FramePhoto(const SkinButton&) { BeginCreationFromPhoto(ui::ScreenId::MainMenu, std::nullopt); }

// What the screen being left keeps, as its own way back to the menu keeps it: the creation
// on the workspace is saved, the options' calibration boxes are stored. The browsers hold
// nothing unsaved.
void LeaveForNewCreation(ui::ScreenId screen) {
    switch (screen) {
    case ui::ScreenId::Workspace: projects::SaveProject(); return;
    case ui::ScreenId::Options: StoreNumberBoxes(); return;
    case ui::ScreenId::MainMenu:
    case ui::ScreenId::FrameBrowser:
    case ui::ScreenId::ProjectBrowser: return;
    }
}

void DrawLoadingOverlay(imaging::Graphics& graphics) {
    const ui::SkinImage& loading = ui::FindSkinImage(ui::SkinGroup::MainMenu, "loading.png");
    graphics.DrawImageWithAlpha(loading, {0, 0, loading.Width(), loading.Height()}, LoadingOverlay, LoadingOpacity);
}

// The overlay stays up while the project opens. A project that is not there yet begins a new
// creation from a frame under its number; one that is there but does not open has been
// explained by the loader, and the menu stays with the numbers as they were.
void ReopenProject(const SkinButton&) {
    const platform::WindowId menu = program::Windows().mainMenu;
    ui::DrawOnWindow(menu, DrawLoadingOverlay);
    program::ProjectState& project = program::TheProjectState();
    platform::ReadSettingNumber("KVCurrentProject", project.currentProjectNumber);
    platform::ReadSettingNumber("KVNextProject", project.nextProjectNumber);
    const projects::ProjectNumbers before = projects::CurrentProjectNumbers();
    const projects::LoadReport report = projects::OpenProject(projects::ProjectFileName(project.currentProjectNumber));
    switch (report.outcome) {
    case projects::LoadOutcome::Loaded:
        // The browser's page belonged to the creation that was left.
        program::ResetBrowserToGroups(program::TheBrowserState());
        StartHistoryAfresh();
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
        return;
    case projects::LoadOutcome::Missing:
        model::ClearCaptions(Creation());
        StartHistoryAfresh();
        projects::ReserveCurrentProjectNumber();
        program::ResetBrowserToGroups(program::TheBrowserState());
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::FrameBrowser);
        return;
    case projects::LoadOutcome::Unreadable:
    case projects::LoadOutcome::Damaged:
        projects::RestoreProjectNumbers(before);
        ui::InvalidateScreen(ui::ScreenId::MainMenu);
        return;
    }
}

void AddFrames(const SkinButton&) { ui::OpenMakerPage(ui::FramePacksPage); }

// In painting order. No two rectangles share a point, so the order in which a release tests
// them does not matter. The preview takes clicks but shows no press and plays no click.
constexpr SkinButton Buttons[] = {
    // clang-format off
    {"exit.png", "exit_over.png", {708, 537}, {660, 540, 780, 580}, ExitProgram, 0, nullptr, ui::PressedInNormalSize},
    {"frame_photo.png", "frame_photo_over.png", {503, 154}, {514, 164, 734, 204}, FramePhoto},
    {"view_frames.png", "view_frames_over.png", {503, 211}, {514, 224, 734, 262}, ViewFrames},
    {"add_frames.png", "add_frames_over.png", {503, 274}, {514, 284, 734, 322}, AddFrames},
    {"view_projects.png", "view_projects_over.png", {503, 331}, {514, 346, 734, 382}, ViewProjects},
    {"options.png", "options_over.png", {503, 392}, {514, 406, 734, 442}, OpenOptions},
    {"", "", {75, 226}, {75, 226, 430, 439}, ReopenProject, 0, nullptr, ui::QuietPress},
    // clang-format on
};

constexpr ui::ScreenLayout Layout = {ui::SkinGroup::MainMenu, "main_bg.png", Buttons, ui::PressSound::BeforeDrawing};

// ----- Painting -----

void Paint(platform::WindowId window) {
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    imaging::Graphics graphics(context);
    if (!ui::DrawScreen(graphics, Layout)) return;
    const imaging::Image& preview = program::TheProjectState().projectPreview;
    const platform::Rect fitted = PreviewRect(preview.Width(), preview.Height());
    if (fitted.width > 0 && fitted.height > 0) graphics.DrawImage(preview, fitted);
}

}  // namespace

platform::Rect PreviewRect(int width, int height) {
    if (width <= 0 || height <= 0 || width == height) {
        return {PreviewBox.x + PreviewBox.width / 2, PreviewBox.y + PreviewBox.height / 2, 0, 0};
    }
    int fittedWidth = PreviewBox.width, fittedHeight = PreviewBox.height;
    if (width > height) {
        fittedHeight = static_cast<int>(std::int64_t{PreviewBox.width} * height / width);
    } else {
        fittedWidth = static_cast<int>(std::int64_t{PreviewBox.height} * width / height);
    }
    return {PreviewBox.x + (PreviewBox.width - fittedWidth) / 2, PreviewBox.y + (PreviewBox.height - fittedHeight) / 2,
            fittedWidth, fittedHeight};
}

const ui::ScreenLayout& MainMenuLayout() { return Layout; }

bool FramePhotoFile(const std::string& path) {
    std::optional<ChosenPhoto> photo = LoadPhotoFile(path);
    if (!photo) return false;
    const ui::ScreenId from = ui::ShownScreen().value_or(ui::ScreenId::MainMenu);
    LeaveForNewCreation(from);
    BeginCreationFromPhoto(from, std::move(photo));
    return true;
}

platform::Handling MainMenuProcedure(const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Paint:
        if (SplashPhase()) {
            PaintSplash(message.window);
        } else {
            Paint(message.window);
        }
        return platform::Handling::Handled;
    case MessageKind::LeftButtonDown:
        if (!SplashPhase()) ui::PressButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    case MessageKind::LeftButtonUp:
        if (!SplashPhase()) ui::ReleaseButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    case MessageKind::DropFiles:
        if (!SplashPhase() && !message.files.empty()) FramePhotoFile(message.files.front());
        return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

}  // namespace screens
