#include "screens/workspace.h"

#include <string>
#include <utility>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "output/exports.h"
#include "output/printing.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"
#include "projects/projects.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/creation_history.h"
#include "screens/resolution_notice.h"

namespace screens {

namespace {

using ui::ButtonLook;
using ui::SkinButton;

constexpr double FineScaleStep = 0.01;  // a right click on grow or shrink, and a wheel notch
constexpr int CoarseCaptionStep = 2;    // a left click on grow or shrink with a caption selected
constexpr int FineCaptionStep = 1;
constexpr std::uint32_t RotationStepMilliseconds = 100;

platform::WindowId Canvas() { return program::Windows().canvas; }
void RepaintCanvas(platform::Erase erase) { platform::InvalidateWindow(Canvas(), erase); }

// ----- Format buttons: each is also the display of the current format -----

ButtonLook FormatLook(const SkinButton& button) {
    return model::CodeOf(model::TheComposition().printFormat) == button.value ? ButtonLook::Chosen : ButtonLook::Normal;
}

void SelectFormat(const SkinButton& button) {
    const model::PrintFormatInfo* info = model::FormatInfo(button.value);
    if (info == nullptr) return;
    const CreationStep step;
    // The photo keeps its offset, scale and angle in canvas pixels; the canvas and the
    // frame image change.
    model::ApplyFormat(model::TheComposition(), info->code);
    ui::PlaceCanvasWindow();
    RepaintCanvas(platform::Erase::Yes);
}

// ----- The left column -----

void PickMatte(const SkinButton&) {
    const CreationStep step;
    model::Composition& composition = model::TheComposition();
    std::optional<platform::Colour> chosen = platform::ShowColourDialog(
        program::Windows().workspace, composition.matteColor, TheWorkspaceState().matteCustomColors);
    // With a caption selected the dialog is only a look at the colours: the choice is not used.
    if (chosen && composition.selectedCaption == -1) model::SetMatte(composition, *chosen);
    RepaintCanvas(platform::Erase::Yes);
}

void EditText(const SkinButton&) { OpenCaptionEditor(); }

void Flip(model::FlipDirection direction) {
    const CreationStep step;
    model::FlipPhoto(model::TheComposition(), direction);
    RepaintCanvas(platform::Erase::Yes);
}
void FlipHorizontal(const SkinButton&) { Flip(model::FlipDirection::Horizontal); }
void FlipVertical(const SkinButton&) { Flip(model::FlipDirection::Vertical); }

// ----- Grow and shrink: the selected caption's size, else the photo's scale -----

enum class Fineness { Coarse, Fine };

void GrowOrShrink(int direction, Fineness fineness) {
    const CreationStep step;
    model::Composition& composition = model::TheComposition();
    if (composition.selectedCaption != -1) {
        model::StepCaptionSize(composition,
                               direction * (fineness == Fineness::Coarse ? CoarseCaptionStep : FineCaptionStep));
    } else {
        const double step = fineness == Fineness::Coarse ? program::Settings().growStep * 0.01 : FineScaleStep;
        model::StepScale(composition, direction * step);
    }
    RepaintCanvas(platform::Erase::Yes);
}
void GrowOrShrinkCoarse(const SkinButton& button) { GrowOrShrink(button.value, Fineness::Coarse); }

// ----- The right column -----

void LoadPhoto(const SkinButton&) {
    if (std::optional<ChosenPhoto> photo = OpenPhotoDialog()) TakeChosenPhoto(std::move(*photo));
    platform::SetFocus(Canvas());
}

void ExplainPathTooLong(const std::string& path) {
    platform::ReportFailure("Quillory", "The photo \"" + path +
                                            "\" was not taken: its path is longer than a project can keep (" +
                                            std::to_string(model::PhotoFileMaxBytes) + " bytes).");
}

// A drop loads the first file as the load photo button loads the chosen one.
void TakeDroppedPhoto(const platform::Message& message) {
    if (message.files.empty()) return;
    if (std::optional<ChosenPhoto> photo = LoadPhotoFile(message.files.front())) TakeChosenPhoto(std::move(*photo));
    platform::SetFocus(Canvas());
}

void LoadFrame(const SkinButton&) {
    OpenFrameBrowserStep();
    projects::SaveProject();
    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::FrameBrowser);
    program::TheBrowserState().enteredFromWorkspace = true;
}

// The open group's frames in a ring; each format's art is loaded in the stepping order and a
// format whose art does not load keeps the image it had. The next frame in the same direction
// is then read ahead.
void StepFrame(const SkinButton& button) {
    const archive::EntryNameTable& names = archive::EntryNameList();
    const int count = names.count;
    if (count == 0) return;
    const CreationStep step;
    model::Composition& composition = model::TheComposition();
    const int index = (composition.frameIndex + button.value % count + count) % count;
    composition.frameIndex = index;
    composition.frameName = names.Row(index);
    // The shown format's canvas picture is made while the other art folders are decoded, and
    // its art shown on the canvas as soon as it is read, while the others still are.
    catalogue::CanvasFrame canvas{.format = composition.printFormat, .image = {}};
    bool shownEarly = false;
    auto setImages = [&](catalogue::FrameArt& art) {
        for (model::PrintFormat format : model::FrameSteppingOrder) {
            imaging::Image& image = art[model::FormatRow(format).slot];
            if (image.Empty()) continue;
            model::SetFrameImage(composition, format, std::move(image),
                                 format == canvas.format ? std::move(canvas.image) : imaging::Image());
            // Once the canvas shows the new frame, only its own format's art changes it.
            if (!shownEarly || format == composition.printFormat) RepaintCanvas(platform::Erase::Yes);
        }
    };
    catalogue::FrameArt art =
        catalogue::FrameArtForStep(composition.groupName, composition.frameName, model::FrameSteppingOrder, &canvas,
                                   [&](catalogue::FrameArt& shown) {
                                       setImages(shown);
                                       platform::UpdateWindow(Canvas());
                                       shownEarly = true;
                                   });
    setImages(art);
    const int ahead = (index + button.value % count + count) % count;
    catalogue::ReadFrameArtAhead(composition.groupName, names.Row(ahead), model::FrameSteppingOrder, canvas.format);
}

// ----- Outputs and Back -----

void SaveAsJpg(const SkinButton&) { output::SaveAsJpg(); }
void SaveHighResJpg(const SkinButton&) { output::SaveHighResJpg(); }
void SetWallpaper(const SkinButton&) { output::SetWallpaper(); }
void EmailHint(const SkinButton&) { output::EmailHint(); }
void Print(const SkinButton&) { output::PrintComposition(); }

void GoBack(const SkinButton&) {
    projects::SaveProject();
    // Only a new creation or an opened project comes back here; the steps' pictures go now.
    StartHistoryAfresh();
    catalogue::ForgetFrameArtAhead();
    model::ReleaseImages(model::TheComposition());
    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::MainMenu);
}

// ----- The table -----

constexpr unsigned NoPressedImage = ui::QuietPress;

SkinButton FormatButton(model::PrintFormat format, unsigned traits = ui::PlainButton) {
    const model::PrintFormatInfo& info = model::FormatRow(format);
    return {info.buttonImage,
            info.buttonSelectedImage,
            {info.buttonLeft, model::FormatButtonTop},
            model::FormatButtonHitRect(info),
            SelectFormat,
            model::CodeOf(format),
            FormatLook,
            traits};
}

// clang-format off
constexpr SkinButton Rotate = {"rotate.png", "rotate_over.png", {46, 415}, {48, 418, 98, 466}};
constexpr SkinButton Grow = {"Grow.png", "Grow_over.png", {719, 94}, {719, 94, 770, 144}, GrowOrShrinkCoarse, +1};
constexpr SkinButton Shrink = {"Shrink.png", "Shrink_over.png", {719, 166}, {719, 166, 770, 220}, GrowOrShrinkCoarse, -1};
// clang-format on

// In painting order; no two hit rectangles share a point. The format buttons come from the
// print format table, so the table is made when the program starts.
// clang-format off
const SkinButton Buttons[] = {
    FormatButton(model::PrintFormat::Format8_5x11, NoPressedImage),
    FormatButton(model::PrintFormat::Format11x8_5, NoPressedImage),
    FormatButton(model::PrintFormat::Format8x10),
    FormatButton(model::PrintFormat::Format10x8),
    FormatButton(model::PrintFormat::Format5x7),
    FormatButton(model::PrintFormat::Format7x5),
    FormatButton(model::PrintFormat::Format4x6),
    FormatButton(model::PrintFormat::Format6x4),
    // The matte button takes releases two pixels further right than presses.
    {"pick_matte.png", "pick_matte_over.png", {27, 116}, {48, 119, 100, 163}, PickMatte, 0, nullptr, ui::PlainButton, {48, 119, 98, 163}},
    {"edit_text.png", "edit_text_over.png", {45, 189}, {48, 190, 98, 242}, EditText},
    {"flip_h.png", "flip_h_over.png", {32, 262}, {48, 268, 98, 316}, FlipHorizontal},
    {"flip_v.png", "flip_v_over.png", {38, 338}, {48, 342, 98, 390}, FlipVertical},
    Rotate,
    Grow,
    Shrink,
    {"load_photo.png", "load_photo_over.png", {710, 267}, {710, 267, 778, 306}, LoadPhoto},
    // Load frame shows its pressed image over a range two pixels narrower than it acts on.
    {"load_frame.png", "load_frame_over.png", {710, 330}, {710, 330, 778, 373}, LoadFrame, 0, nullptr, ui::PlainButton, {712, 330, 778, 373}},
    {"past_frame.png", "past_frame_over.png", {703, 419}, {703, 419, 738, 456}, StepFrame, -1},
    {"next_frame.png", "next_frame_over.png", {752, 419}, {752, 419, 788, 456}, StepFrame, +1},
    {"save_as.png", "save_as_over.png", {150, 508}, {150, 510, 252, 542}, SaveAsJpg},
    {"save_hr_jpg0.png", "save_hr_jpg1.png", {252, 508}, {252, 510, 354, 542}, SaveHighResJpg},
    {"wallpaper.png", "wallpaper_over.png", {354, 508}, {354, 510, 456, 542}, SetWallpaper},
    {"email.png", "email_over.png", {456, 508}, {456, 510, 560, 542}, EmailHint},
    {"print.png", "print_over.png", {560, 508}, {560, 510, 662, 542}, Print},
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 784, 584}, GoBack},
};
// clang-format on
static_assert(std::size(Buttons) == 25);

const ui::ScreenLayout Layout = {ui::SkinGroup::Workspace, "FramePhoto_bg.png", Buttons, ui::PressSound::None};

bool On(const SkinButton& button, platform::Point point) { return button.hitRect.Contains(point); }

// ----- Turning while a rotate button is held -----

// The first step is taken at once; then one step per 100 ms while the pump dispatches every
// message, so paints and clicks go on and any button release ends the loop. The whole hold
// is one undo step.
void HoldToRotate(int direction) {
    const CreationStep step;
    WorkspaceState& state = TheWorkspaceState();
    state.rotateHeld = true;
    while (state.rotateHeld) {
        model::StepAngle(model::TheComposition(), direction * program::Settings().rotationStep);
        RepaintCanvas(platform::Erase::Yes);
        platform::PumpMessagesFor(RotationStepMilliseconds);
    }
}

void DrawButtonNow(platform::WindowId window, const SkinButton& button, ButtonLook look) {
    ui::DrawOnWindowIn(window, ui::ButtonAreas(Layout, button),
                       [&](imaging::Graphics& graphics) { ui::DrawButton(graphics, Layout, button, look); });
}

// ----- Messages -----

void Paint(platform::WindowId window) {
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    imaging::Graphics graphics(context);
    if (ui::DrawScreen(graphics, Layout)) DrawResolutionNotice(graphics, model::TheComposition());
}

void OnLeftButtonDown(platform::WindowId window, platform::Point point) {
    ui::PressButton(window, Layout, point);
    if (On(Rotate, point)) HoldToRotate(-1);
}

void OnLeftButtonUp(platform::WindowId window, platform::Point point) {
    TheWorkspaceState().rotateHeld = false;
    if (TheCanvasInteraction().dragActive) {
        FinishCanvasDrag();
        return;
    }
    const SkinButton* button = ui::ButtonAt(Layout, point);
    if (button != nullptr && button->action != nullptr) button->action(*button);
    // Every button again in its current look, whatever the action did, the screen hidden or not.
    ui::RedrawButtons(window, Layout);
}

void OnRightButtonDown(platform::WindowId window, platform::Point point) {
    if (!On(Rotate, point)) return;
    DrawButtonNow(window, Rotate, ButtonLook::Chosen);
    HoldToRotate(+1);
}

void OnRightButtonUp(platform::WindowId window, platform::Point point) {
    TheWorkspaceState().rotateHeld = false;
    if (On(Rotate, point)) {
        DrawButtonNow(window, Rotate, ButtonLook::Normal);
    } else if (On(Grow, point)) {
        GrowOrShrink(+1, Fineness::Fine);
    } else if (On(Shrink, point)) {
        GrowOrShrink(-1, Fineness::Fine);
    }
}

// The wheel always scales the photo; only the sign of the turn counts.
void OnWheel(int delta) {
    if (delta == 0) return;
    const CreationStep step(model::StepMerge::WheelBurst);
    model::StepScale(model::TheComposition(), delta > 0 ? FineScaleStep : -FineScaleStep);
    RepaintCanvas(platform::Erase::Yes);
}

void OnKeyDown(const platform::Message& message) {
    model::Composition& composition = model::TheComposition();
    CanvasInteraction& interaction = TheCanvasInteraction();
    if (HandleHistoryKey(message)) return;
    if (message.key == platform::KeyDelete && composition.selectedCaption != -1) {
        const CreationStep step;
        model::DeleteCaption(composition);
        RepaintCanvas(platform::Erase::Yes);
    } else if (message.key == platform::KeySpace && !interaction.seeThrough && !message.autoRepeat) {
        interaction.seeThrough = true;
        RepaintCanvas(platform::Erase::Yes);
    } else if (message.key == FitToOpeningKey && !message.autoRepeat) {
        FitToOpening();
    }
}

}  // namespace

WorkspaceState& TheWorkspaceState() {
    static WorkspaceState state;
    return state;
}

const ui::ScreenLayout& WorkspaceLayout() { return Layout; }

platform::Handling WorkspaceProcedure(const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Paint: Paint(message.window); return platform::Handling::Handled;
    case MessageKind::LeftButtonDown:
        OnLeftButtonDown(message.window, message.point);
        return platform::Handling::Handled;
    case MessageKind::LeftButtonUp: OnLeftButtonUp(message.window, message.point); return platform::Handling::Handled;
    case MessageKind::RightButtonDown:
        OnRightButtonDown(message.window, message.point);
        return platform::Handling::Handled;
    case MessageKind::RightButtonUp: OnRightButtonUp(message.window, message.point); return platform::Handling::Handled;
    case MessageKind::MouseWheel: OnWheel(message.wheelDelta); return platform::Handling::Handled;
    case MessageKind::KeyDown: OnKeyDown(message); return platform::Handling::Handled;
    case MessageKind::KeyUp: TheCanvasInteraction().seeThrough = false; return platform::Handling::Handled;
    case MessageKind::DropFiles: TakeDroppedPhoto(message); return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

bool TakeChosenPhoto(ChosenPhoto photo) {
    const CreationStep step;
    const model::SetPhotoResult taken = model::SetPhoto(model::TheComposition(), std::move(photo.image), photo.path);
    if (taken == model::SetPhotoResult::PathTooLong) ExplainPathTooLong(photo.path);
    if (taken != model::SetPhotoResult::Taken) return false;
    TheCanvasInteraction().feedbackShown = {0, 0};
    RepaintCanvas(platform::Erase::No);
    return true;
}

std::optional<ChosenPhoto> OpenPhotoDialog() {
    WorkspaceState& state = TheWorkspaceState();
    platform::OpenFileRequest request;
    request.owner = program::Windows().mainMenu;
    request.title = "Select a photo to frame";
    request.filters = {
        {"All", "*.*"}, {"JPEG", "*.jpg;*.jpeg"}, {"Bitmap", "*.bmp"}, {"Tiff", "*.tif;*.tiff"}, {"PNG", "*.png"}};
    // The sample photos that come with the program, one click away for a first creation.
    const std::string samples = program::InstallPath("Samples");
    if (platform::FileExists(samples)) request.shortcutFolders.push_back(samples);
    if (state.photoFolderPending) {
        std::string folder;
        request.initialFolder =
            platform::ReadSettingText("PhotoPath", folder) && !folder.empty() ? folder : platform::UserPicturesFolder();
        state.photoFolderPending = false;
    }
    std::optional<std::string> path = platform::ShowOpenFileDialog(request);
    if (!path) return std::nullopt;
    return LoadPhotoFile(*path);
}

std::optional<ChosenPhoto> LoadPhotoFile(const std::string& path) {
    // Refused before decoding: a photo the project could not name is not worth the wait.
    if (!model::PhotoPathFits(path)) {
        ExplainPathTooLong(path);
        return std::nullopt;
    }
    platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(path);
    if (!decoded) {
        // The decoder names the file too: its reason alone follows ours, so nothing is said twice.
        std::string reason = decoded.ErrorMessage();
        const std::string named = "The picture \"" + path + "\" could not be read: ";
        const bool sameFile = reason.compare(0, named.size(), named) == 0;
        if (sameFile) reason.erase(0, named.size());
        platform::ReportFailure("Quillory",
                                "The photo \"" + path + "\" could not be opened" + (sameFile ? ": " : ". ") + reason);
        return std::nullopt;
    }
    return ChosenPhoto{decoded.TakeValue(), path};
}

}  // namespace screens
