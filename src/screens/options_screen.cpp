#include "screens/options_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "output/calibration_page.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/maker_site.h"
#include "ui/screen.h"

namespace screens {

namespace {

using ui::ButtonLook;
using ui::SkinButton;

// The calibration boxes in the order start-up made them (program::Windows().numberBoxes).
constexpr std::array<const char*, 4> NumberBoxSettings = {"HORZ_OFF", "VERT_OFF", "HORZ_PCT", "VERT_PCT"};
constexpr std::size_t NumberBoxTextLimit = 255;

constexpr std::array<int, 3> QualityValues = {30, 60, 100};
constexpr std::array<int, 5> StepValues = {1, 2, 3, 4, 5};

// ----- Looks: a row shows its current value chosen; a value that is none of the row's shows
// none of its buttons.

template <std::size_t N>
ButtonLook RowLook(std::int32_t current, const std::array<int, N>& values, int value) {
    bool known = false;
    for (int v : values) known = known || v == current;
    if (!known) return ButtonLook::Hidden;
    return value == current ? ButtonLook::Chosen : ButtonLook::Normal;
}

ButtonLook DisplayModeLook(const SkinButton& button) {
    const bool fullScreen = program::Settings().fullScreen != 0;
    return fullScreen == (button.value != 0) ? ButtonLook::Chosen : ButtonLook::Normal;
}
ButtonLook QualityLook(const SkinButton& button) {
    return RowLook(program::Settings().jpegQuality, QualityValues, button.value);
}
ButtonLook GrowStepLook(const SkinButton& button) {
    return RowLook(program::Settings().growStep, StepValues, button.value);
}
ButtonLook RotationStepLook(const SkinButton& button) {
    return RowLook(program::Settings().rotationStep, StepValues, button.value);
}

// ----- Actions

// The leading decimal number of the text: blanks, an optional sign, then digits up to the
// first other character; no digits gives 0. Numbers beyond 32 bits stop at the nearest limit.
std::int32_t LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::min<std::int64_t>(number, std::numeric_limits<std::int32_t>::max()));
}

// The screen shows a choice as made, so a setting that could not be stored is explained.
void ExplainUnstored(const platform::Result<void>& stored, const std::string& consequence) {
    if (!stored) platform::ReportFailure("Quillory", consequence + " " + stored.ErrorMessage());
}

void StoreBoxes() {
    const program::ProgramWindows& windows = program::Windows();
    platform::Result<void> firstFailure;
    for (std::size_t box = 0; box < NumberBoxSettings.size(); ++box) {
        const std::string text = platform::ControlText(windows.numberBoxes[box]).substr(0, NumberBoxTextLimit);
        platform::Result<void> stored = platform::WriteSettingNumber(NumberBoxSettings[box], LeadingDecimal(text));
        if (!stored && firstFailure) firstFailure = std::move(stored);
    }
    ExplainUnstored(firstFailure, "The print calibration was not kept.");
}

void GoBack(const SkinButton&) {
    StoreBoxes();
    ui::ShowScreen(ui::ScreenId::Options, ui::ScreenId::MainMenu);
}

// The test page is printed with the calibration the boxes show, kept or not; what its
// measurements give is stored at once and shown in the boxes. A cancel leaves both as they are.
void PrintTestPage(const SkinButton&) {
    const program::ProgramWindows& windows = program::Windows();
    std::array<std::int32_t, NumberBoxSettings.size()> shown{};
    for (std::size_t box = 0; box < shown.size(); ++box)
        shown[box] = LeadingDecimal(platform::ControlText(windows.numberBoxes[box]).substr(0, NumberBoxTextLimit));
    const std::optional<output::PrintCalibration> calibrated =
        output::CalibratePrinter(windows.options, {shown[0], shown[1], shown[2], shown[3]});
    if (!calibrated) return;
    const std::array<std::int32_t, 4> values = {calibrated->horizontalOffset, calibrated->verticalOffset,
                                                calibrated->horizontalPercent, calibrated->verticalPercent};
    for (std::size_t box = 0; box < values.size(); ++box)
        platform::SetControlText(windows.numberBoxes[box], std::to_string(values[box]));
}

void OpenHomePage(const SkinButton&) { ui::OpenMakerPage(ui::HomePage); }
void OpenUpdatesPage(const SkinButton&) { ui::OpenMakerPage(ui::UpdatesPage); }
void OpenSupportPage(const SkinButton&) { ui::OpenMakerPage(ui::SupportPage); }

// The folder as the photo dialog takes it: no trailing separator, except for the root.
std::string PhotoFolderSetting(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void ChoosePhotoFolder(const SkinButton&) {
    platform::FolderRequest request;
    request.owner = program::Windows().mainMenu;
    request.title = "Select a default photo directory for your digital photos";
    std::optional<std::string> folder = platform::ShowFolderDialog(request);
    if (!folder) return;
    ExplainUnstored(platform::WriteSettingText("PhotoPath", PhotoFolderSetting(*folder)),
                    "The photo folder was not changed.");
}

// A choice changes the program-wide copy, repaints the screen in its new state and is stored.
void Choose(std::int32_t& copy, const char* setting, int value) {
    copy = value;
    ui::InvalidateScreen(ui::ScreenId::Options);
    ExplainUnstored(platform::WriteSettingNumber(setting, value),
                    "The choice applies until Quillory is closed, but was not kept for its next start.");
}

void ChooseDisplayMode(const SkinButton& button) { Choose(program::Settings().fullScreen, "FullScreen", button.value); }
void ChooseQuality(const SkinButton& button) { Choose(program::Settings().jpegQuality, "CompValue", button.value); }
void ChooseGrowStep(const SkinButton& button) { Choose(program::Settings().growStep, "GrowStep", button.value); }
void ChooseRotationStep(const SkinButton& button) { Choose(program::Settings().rotationStep, "RotStep", button.value); }

// The rotation steps neither show a press nor get redrawn by the release: their row changes
// only through the repaint their action asks for.
constexpr unsigned RotationTraits = ui::QuietPress | ui::KeptOnRelease;

// In painting order. No two rectangles share a point, so the order in which a release tests
// them does not matter.
constexpr SkinButton Buttons[] = {
    // clang-format off
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 745, 582}, GoBack},
    {"website.png", "website_over.png", {80, 477}, {80, 477, 298, 510}, OpenHomePage},
    {"updates.png", "updates_over.png", {298, 477}, {298, 477, 511, 510}, OpenUpdatesPage},
    {"support.png", "support_over.png", {510, 477}, {510, 477, 730, 510}, OpenSupportPage},
    {"folder.png", "folder_over.png", {614, 368}, {614, 368, 662, 410}, ChoosePhotoFolder},
    {"test_page.png", "test_page_over.png", {348, 521}, {348, 521, 430, 573}, PrintTestPage},
    {"full_screen.png", "full_screen_over.png", {282, 387}, {282, 387, 321, 430}, ChooseDisplayMode, 1, DisplayModeLook},
    {"windowed.png", "windowed_over.png", {413, 387}, {413, 387, 454, 430}, ChooseDisplayMode, 0, DisplayModeLook},
    {"30.png", "30_over.png", {331, 107}, {331, 107, 376, 148}, ChooseQuality, 30, QualityLook},
    {"60.png", "60_over.png", {448, 107}, {448, 107, 496, 148}, ChooseQuality, 60, QualityLook},
    {"100.png", "100_over.png", {573, 107}, {573, 107, 620, 148}, ChooseQuality, 100, QualityLook},
    {"shrink_1.png", "shrink_1_over.png", {331, 197}, {331, 197, 378, 240}, ChooseGrowStep, 1, GrowStepLook},
    {"shrink_2.png", "shrink_2_over.png", {397, 197}, {395, 197, 448, 240}, ChooseGrowStep, 2, GrowStepLook},
    {"shrink_3.png", "shrink_3_over.png", {452, 197}, {452, 197, 497, 240}, ChooseGrowStep, 3, GrowStepLook},
    {"shrink_4.png", "shrink_4_over.png", {514, 197}, {514, 197, 560, 240}, ChooseGrowStep, 4, GrowStepLook},
    {"shrink_5.png", "shrink_5_over.png", {573, 197}, {573, 197, 620, 240}, ChooseGrowStep, 5, GrowStepLook},
    {"rotation_1.png", "rotate_1_over.png", {331, 286}, {331, 286, 378, 329}, ChooseRotationStep, 1, RotationStepLook, RotationTraits},
    {"rotation_2.png", "rotate_2_over.png", {397, 286}, {395, 286, 448, 329}, ChooseRotationStep, 2, RotationStepLook, RotationTraits},
    {"rotation_3.png", "rotate_3_over.png", {452, 286}, {452, 286, 497, 329}, ChooseRotationStep, 3, RotationStepLook, RotationTraits},
    {"rotation_4.png", "rotate_4_over.png", {514, 286}, {514, 286, 560, 329}, ChooseRotationStep, 4, RotationStepLook, RotationTraits},
    {"rotation_5.png", "rotate_5_over.png", {573, 286}, {573, 286, 620, 329}, ChooseRotationStep, 5, RotationStepLook, RotationTraits},
    // clang-format on
};

constexpr ui::ScreenLayout Layout = {ui::SkinGroup::Options, "options_bg.png", Buttons, ui::PressSound::AfterDrawing};

}  // namespace

platform::Handling OptionsProcedure(const platform::Message& message) {
    return ui::HandleScreenMessage(Layout, message);
}

const ui::ScreenLayout& OptionsLayout() { return Layout; }

void StoreNumberBoxes() { StoreBoxes(); }

}  // namespace screens
