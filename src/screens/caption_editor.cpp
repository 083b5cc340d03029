#include "screens/caption_editor.h"

#include <cstring>
#include <optional>

#include "imaging/graphics.h"
#include "model/composition.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/creation_history.h"
#include "ui/click_sound.h"

namespace screens {

namespace {

using ui::ButtonLook;
using ui::SkinButton;

constexpr int EditorSizeTwips = 300;  // the text box shows every caption at 15 points
constexpr std::int32_t DefaultCaptionHeight = 24;
constexpr std::int32_t RegularWeight = 400;
constexpr std::int32_t BoldWeight = 700;
constexpr std::uint8_t TrueTypeOutPrecision = 4;
constexpr int CaptionMargin = 20;  // the pixels right of the text that belong to a caption's rectangle
// The record keeps its text zero-terminated, so one byte of it is never text.
constexpr std::size_t CaptionTextMaxBytes = model::CaptionTextBytes - 1;

const program::ProgramWindows& Windows() { return program::Windows(); }

// The selected slot, or none when nothing (or an impossible slot) is selected. An emptied slot
// that is still selected counts: OK writes a caption into it again.
model::TextObject* SelectedCaption(model::Composition& composition) {
    const std::int32_t slot = composition.selectedCaption;
    if (slot < 0 || slot >= model::CaptionSlots) return nullptr;
    return &composition.captions[static_cast<std::size_t>(slot)];
}

std::string CaptionTextOf(const model::TextObject& caption) {
    return std::string(caption.captionText, strnlen(caption.captionText, sizeof caption.captionText));
}

// One format for all of the text box's text: the face given, the toggles as they are now, 15
// points, black (the text box knows no other colour).
void SetEditorFormat(const std::string& face) {
    const CaptionEditorState& state = TheCaptionEditorState();
    platform::SetTextBoxFormat(Windows().captionEditor, {face, state.boldOn, state.italicOn, EditorSizeTwips});
}

// The list's current entry, or none.
std::optional<std::string> CurrentFace() {
    const int entry = platform::SelectedListItem(Windows().fontList);
    if (entry < 0) return std::nullopt;
    return platform::ListItem(Windows().fontList, entry);
}

// A command notification, whatever sent it: the text box takes the list's current face.
void FollowFontList() {
    if (std::optional<std::string> face = CurrentFace()) SetEditorFormat(*face);
}

// Faces whose names do not fit the font record could not be named by the caption (a cut name
// draws in some other face), so the list leaves them out. Adding sorts them.
void FillFontList() {
    const platform::WindowId list = Windows().fontList;
    platform::ClearList(list);
    for (const std::string& face : platform::TrueTypeFaces()) {
        if (face.size() < sizeof imaging::LogFontA::lfFaceName) platform::AddListItem(list, face);
    }
}

// After OK, cancel or a close request: the canvas gets the keys again, as it had them before
// the pop-up took them, and is repainted without erasing.
void HidePopup() {
    const program::ProgramWindows& windows = Windows();
    platform::HideWindow(windows.textPopup);
    if (platform::IsWindowVisible(windows.workspace) && platform::IsWindowVisible(windows.canvas))
        platform::SetFocus(windows.canvas);
    platform::InvalidateWindow(windows.canvas, platform::Erase::No);
}

imaging::LogFontA StagingFont(const CaptionEditorState& state, const std::string& face) {
    imaging::LogFontA font;
    font.lfHeight = state.pendingFontSize > 0 ? state.pendingFontSize : DefaultCaptionHeight;
    font.lfWeight = state.boldOn ? BoldWeight : RegularWeight;
    font.lfItalic = state.italicOn ? 1 : 0;
    font.lfOutPrecision = TrueTypeOutPrecision;
    imaging::SetFaceName(font, face);
    return font;
}

void RefuseTwentySixthCaption() {
    platform::ShowMessageBox(Windows().textPopup,
                             "A picture can hold 25 captions, and all 25 places of this one have been used (a "
                             "deleted caption's place is not given to a new one).\n\nTo change a caption's text "
                             "instead, select the caption on the picture first; OK then rewrites it.",
                             "Quillory", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

// The text measured as the canvas measures it when it paints: on the canvas window, without
// a width or height limit. (The origin of the measurement, the last press on the canvas,
// does not change the size.)
platform::SizeF MeasureCaptionText(const std::string& text, const imaging::LogFontA& logFont) {
    platform::DeviceContext context = platform::GetWindowContext(Windows().canvas);
    imaging::Graphics graphics(context);
    return graphics.MeasureString(text, imaging::Font::FromLogFont(logFont));
}

// ----- Buttons -----

ButtonLook BoldLook(const SkinButton&) {
    return TheCaptionEditorState().boldOn ? ButtonLook::Chosen : ButtonLook::Normal;
}
ButtonLook ItalicLook(const SkinButton&) {
    return TheCaptionEditorState().italicOn ? ButtonLook::Chosen : ButtonLook::Normal;
}

void PressOk(const SkinButton&) { CommitCaption(); }

void PickTextColour(const SkinButton&) {
    CaptionEditorState& state = TheCaptionEditorState();
    const model::TextObject* caption = SelectedCaption(model::TheComposition());
    const platform::Colour initial = caption != nullptr ? caption->captionColor : platform::ColourBlack;
    // The text box is not recoloured: the colour shows on the canvas only.
    if (std::optional<platform::Colour> chosen =
            platform::ShowColourDialog(Windows().textPopup, initial, state.textCustomColors)) {
        state.pendingTextColor = *chosen;
    }
}

void Cancel(const SkinButton&) { HidePopup(); }

// The toggles act on the press (QuietPress keeps the framework from drawing them then); their
// look follows the toggle at the repaint and at the release.
// clang-format off
constexpr SkinButton Bold = {"bold.png", "bold_over.png", {222, 215}, {222, 215, 276, 268}, nullptr, 0, BoldLook, ui::QuietPress};
constexpr SkinButton Italic = {"italic.png", "italic_over.png", {286, 215}, {286, 215, 340, 268}, nullptr, 0, ItalicLook, ui::QuietPress};

// In painting order; no two hit rectangles share a point.
constexpr SkinButton Buttons[] = {
    {"ok.png", "ok_over.png", {293, 84}, {293, 84, 399, 186}, PressOk},
    Bold,
    Italic,
    {"color.png", "color_over.png", {344, 214}, {344, 214, 406, 270}, PickTextColour},
    {"cancel.png", "cancel_over.png", {302, 353}, {302, 353, 344, 400}, Cancel},
};
// clang-format on

constexpr ui::ScreenLayout Layout = {ui::SkinGroup::TextPopup, "pop_font_bg.png", Buttons,
                                     ui::PressSound::AfterDrawing};

// A toggle's press: the pop-up is repainted later (when no other message waits), while the
// text box takes the new look at once, through the same notification the list sends.
void Toggle(platform::WindowId popup, bool& toggle) {
    toggle = !toggle;
    platform::InvalidateWindow(popup, platform::Erase::No);
    platform::Message notification;
    notification.window = popup;
    notification.kind = platform::MessageKind::Command;
    platform::SendMessage(notification);
    ui::PlayClickSound();
}

void OnLeftButtonDown(platform::WindowId popup, platform::Point point) {
    CaptionEditorState& state = TheCaptionEditorState();
    if (Bold.hitRect.Contains(point)) {
        Toggle(popup, state.boldOn);
    } else if (Italic.hitRect.Contains(point)) {
        Toggle(popup, state.italicOn);
    } else {
        ui::PressButton(popup, Layout, point);  // OK, colour and cancel: pressed image, then the click
    }
}

}  // namespace

CaptionEditorState& TheCaptionEditorState() {
    static CaptionEditorState state;
    return state;
}

const ui::ScreenLayout& CaptionEditorLayout() { return Layout; }

platform::Point CentredCaptionOrigin(platform::Size canvas, platform::SizeF measured) {
    const float left = (static_cast<float>(canvas.width) - (measured.width + static_cast<float>(CaptionMargin))) / 2.0f;
    const float top = (static_cast<float>(canvas.height) - measured.height) / 2.0f;
    return {model::TruncToPixels(left), model::TruncToPixels(top)};
}

std::string CaptionTextToStore(std::string_view edited) {
    const std::string_view characters =
        edited.substr(0, platform::EndOfFirstCharacters(edited, model::CaptionTextMaxCharacters));
    return std::string(characters.substr(0, platform::Utf8CutPoint(characters, CaptionTextMaxBytes)));
}

void OpenCaptionEditor() {
    model::Composition& composition = model::TheComposition();
    CaptionEditorState& state = TheCaptionEditorState();
    const program::ProgramWindows& windows = Windows();
    const model::TextObject* caption = SelectedCaption(composition);

    state.pendingFontSize = caption != nullptr ? caption->captionFont.lfHeight : 0;
    const std::string face = caption != nullptr ? imaging::FaceName(caption->captionFont) : std::string();
    if (!face.empty()) {
        // The program's other texts in DefaultTextFont take this face too.
        imaging::SetFaceName(program::DefaultTextFont(), face);
        SetEditorFormat(face);  // with the toggles as the last opening left them
    }
    platform::SetControlText(windows.captionEditor, caption != nullptr ? CaptionTextOf(*caption) : std::string());
    platform::ShowWindow(windows.textPopup);
    state.boldOn = false;
    state.italicOn = false;
    // Showing an already shown pop-up does not repaint it; the toggles' buttons must show them off.
    platform::InvalidateWindow(windows.textPopup, platform::Erase::No);

    FillFontList();
    // Chosen by the program, so no notification: the text box keeps its format.
    const int found = caption != nullptr ? platform::FindListItem(windows.fontList, face) : 0;
    platform::SelectListItem(windows.fontList, found < 0 ? 0 : found);
    platform::SetFocus(windows.captionEditor);
}

void CommitCaption() {
    const CreationStep step;  // the caption's change counts once the editor returns to the workspace
    model::Composition& composition = model::TheComposition();
    CaptionEditorState& state = TheCaptionEditorState();
    const program::ProgramWindows& windows = Windows();
    const bool isNew = composition.selectedCaption == -1;
    if (isNew && !model::HasRoomForCaption(composition)) {
        RefuseTwentySixthCaption();  // the pop-up stays open with its text
        return;
    }
    const std::int32_t slot = isNew ? composition.captionCount : composition.selectedCaption;
    if (slot < 0 || slot >= model::CaptionSlots) return;

    state.stagingFont = StagingFont(state, CurrentFace().value_or(std::string()));

    if (isNew) {
        composition.selectedCaption = slot;
        ++composition.captionCount;
    }
    model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    if (isNew) {
        std::memset(caption.reserved32, 0, sizeof caption.reserved32);
        caption.reserved1124 = 0;
        caption.reserved1125 = 0;
    }

    // Only the text and its terminating zero are written; the record's bytes after them stay.
    const std::string text = CaptionTextToStore(platform::ControlText(windows.captionEditor));
    std::memcpy(caption.captionText, text.data(), text.size());
    caption.captionText[text.size()] = '\0';

    caption.captionKind = model::CaptionText;
    platform::InvalidateWindow(windows.canvas, platform::Erase::No);

    const platform::SizeF measured = MeasureCaptionText(text, state.stagingFont);
    model::CaptionBounds& bounds = caption.captionBounds;
    if (isNew) {
        const platform::Point origin = CentredCaptionOrigin(platform::ClientSize(windows.canvas), measured);
        bounds.left = origin.x;
        bounds.top = origin.y;
    }
    caption.captionFont = state.stagingFont;
    caption.captionColor = state.pendingTextColor;
    // Until the next paint measures it again.
    bounds.right =
        model::SaturateToInt32(std::int64_t{bounds.left} + model::TruncToPixels(measured.width) + CaptionMargin);
    bounds.bottom = model::SaturateToInt32(std::int64_t{bounds.top} + model::TruncToPixels(measured.height));

    HidePopup();
}

platform::Handling CaptionEditorProcedure(const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Paint: ui::PaintScreen(message.window, Layout); return platform::Handling::Handled;
    case MessageKind::Command: FollowFontList(); return platform::Handling::Handled;
    case MessageKind::LeftButtonDown:
        OnLeftButtonDown(message.window, message.point);
        return platform::Handling::Handled;
    case MessageKind::LeftButtonUp:
        ui::ReleaseButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    // The default would destroy the pop-up, and the edit text button could not open it again.
    case MessageKind::Close: HidePopup(); return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

}  // namespace screens
