/*
 * Paints screens from their layouts, turns mouse presses and releases into pictures, sounds and
 * actions, and switches between the screen windows. A paint draws the background and then the
 * buttons; a press draws one pressed image straight on the window; a release draws the buttons
 * again and then runs an action. No pressed button is remembered between messages, so the release
 * works from its own point and the layout alone. What a state button shows is asked of its look
 * rule at each drawing.
 */
#include "ui/screen.h"

#include <algorithm>

#include "model/composition.h"
#include "model/print_format.h"
#include "program/windows.h"
#include "ui/click_sound.h"

namespace ui {

using platform::Point;

// A value outside the enumeration falls through the switch and gives NoWindow.
platform::WindowId ScreenWindow(ScreenId screen) {
    const program::ProgramWindows& windows = program::Windows();
    switch (screen) {
    case ScreenId::MainMenu: return windows.mainMenu;
    case ScreenId::Workspace: return windows.workspace;
    case ScreenId::FrameBrowser: return windows.frameBrowser;
    case ScreenId::ProjectBrowser: return windows.projectBrowser;
    case ScreenId::Options: return windows.options;
    }
    return platform::NoWindow;
}

// The match is exact, case included: "options" is found, "Options" is not.
std::optional<ScreenId> ScreenNamed(std::string_view name) {
    struct NamedScreen {
        std::string_view name;
        ScreenId screen;
    };
    static constexpr NamedScreen names[] = {
        {"main-menu", ScreenId::MainMenu},
        {"workspace", ScreenId::Workspace},
        {"frame-browser", ScreenId::FrameBrowser},
        {"project-browser", ScreenId::ProjectBrowser},
        {"options", ScreenId::Options},
    };
    for (const NamedScreen& named : names) {
        if (named.name == name) return named.screen;
    }
    return std::nullopt;
}

void PlaceCanvasWindow() {
    platform::MoveWindow(program::Windows().canvas, model::FormatRow(model::TheComposition().printFormat).canvasRect);
}

std::optional<ScreenId> ShownScreen() {
    for (ScreenId screen : {ScreenId::MainMenu, ScreenId::Workspace, ScreenId::FrameBrowser, ScreenId::ProjectBrowser,
                            ScreenId::Options}) {
        // Windows not yet created are passed over before visibility is asked; if several are
        // visible, the first in this list wins.
        const platform::WindowId window = ScreenWindow(screen);
        if (window != platform::NoWindow && platform::IsWindowVisible(window)) return screen;
    }
    return std::nullopt;
}

void ShowScreen(ScreenId from, ScreenId to) {
    const platform::WindowId canvas = program::Windows().canvas;
    platform::HideWindow(ScreenWindow(from));
    // The canvas is a window of its own, so it is hidden separately. Going from the workspace to
    // the workspace leaves it alone here.
    if (from == ScreenId::Workspace && to != ScreenId::Workspace) platform::HideWindow(canvas);
    platform::ShowWindow(ScreenWindow(to));
    if (to == ScreenId::Workspace) {
        // Placed before it is shown, so the canvas does not appear first at the rectangle of an
        // earlier format.
        PlaceCanvasWindow();
        platform::ShowWindow(canvas);
        platform::SetFocus(canvas);
    }
}

void InvalidateScreen(ScreenId screen) { platform::InvalidateWindow(ScreenWindow(screen), platform::Erase::No); }

namespace {

bool IsEmpty(const platform::HitRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

const platform::HitRect& PressArea(const SkinButton& button) {
    // A button that sets no pressRect has {0, 0, 0, 0}, which counts as empty, so its hitRect
    // serves for the press too.
    return IsEmpty(button.pressRect) ? button.hitRect : button.pressRect;
}

// Where a press draws the button's pressed image.
platform::Rect PressedImageRect(const ScreenLayout& layout, const SkinButton& button) {
    // With PressedInNormalSize, a 104 x 44 pressed image over a 100 x 40 normal one is drawn
    // scaled to 100 x 40; without it, at 104 x 44.
    const bool normalSize = (button.traits & PressedInNormalSize) != 0;
    const SkinImage& sized = FindSkinImage(layout.skin, normalSize ? button.normalImage : button.pressedImage);
    return {button.position.x, button.position.y, sized.Width(), sized.Height()};
}

void DrawPressed(imaging::Graphics& graphics, const ScreenLayout& layout, const SkinButton& button) {
    graphics.DrawImage(FindSkinImage(layout.skin, button.pressedImage), PressedImageRect(layout, button));
}

// A button that shows nothing (a row whose value is none of its buttons') may still show its
// pressed image from the press: the background under it is drawn again, as a paint shows it.
void RestoreBackground(imaging::Graphics& graphics, const ScreenLayout& layout, const SkinButton& button) {
    // The whole background is drawn from (0, 0) to keep it aligned, and the clip lets only the
    // button's part through. The clip must be reset, since the same graphics goes on to draw other
    // buttons.
    graphics.SetClip(PressedImageRect(layout, button));
    graphics.DrawImageAt(FindSkinImage(layout.skin, layout.background), {0, 0});
    graphics.ResetClip();
}

}  // namespace

void DrawOnWindow(platform::WindowId window, const std::function<void(imaging::Graphics&)>& draw) {
    // An empty list means no restriction: the loop in DrawOnWindowIn then never calls ShowOnly.
    DrawOnWindowIn(window, {}, draw);
}

void DrawOnWindowIn(platform::WindowId window, const std::vector<platform::Rect>& areas,
                    const std::function<void(imaging::Graphics&)>& draw) {
    platform::DeviceContext context = platform::GetWindowContext(window);
    if (!context.Valid()) return;
    for (const platform::Rect& area : areas) context.ShowOnly(area);
    // The graphics end before the context is released, which shows what they drew.
    imaging::Graphics graphics(context);
    draw(graphics);
}

const SkinButton* ButtonAt(const ScreenLayout& layout, Point point) {
    for (const SkinButton& button : layout.buttons) {
        if (button.hitRect.Contains(point)) return &button;
    }
    return nullptr;
}

// Tests the press areas, where ButtonAt tests the hit rectangles, so one point can press one
// button and release on another when a layout sets pressRect.
const SkinButton* PressedButtonAt(const ScreenLayout& layout, Point point) {
    for (const SkinButton& button : layout.buttons) {
        if (PressArea(button).Contains(point)) return &button;
    }
    return nullptr;
}

ButtonLook CurrentLook(const SkinButton& button) { return button.look ? button.look(button) : ButtonLook::Normal; }

void DrawButton(imaging::Graphics& graphics, const ScreenLayout& layout, const SkinButton& button, ButtonLook look) {
    // clang-format off
    switch (look) {
    case ButtonLook::Normal: graphics.DrawImageAt(FindSkinImage(layout.skin, button.normalImage), button.position); break;
    // Drawn at the image's own size: PressedInNormalSize applies to a press, not to the chosen
    // look.
    case ButtonLook::Chosen: graphics.DrawImageAt(FindSkinImage(layout.skin, button.pressedImage), button.position); break;
    case ButtonLook::Hidden: break;
    }
    // clang-format on
}

bool DrawScreen(imaging::Graphics& graphics, const ScreenLayout& layout) {
    const SkinImage& background = FindSkinImage(layout.skin, layout.background);
    if (background.Empty()) return false;
    graphics.DrawImageAt(background, {0, 0});
    for (const SkinButton& button : layout.buttons) DrawButton(graphics, layout, button, CurrentLook(button));
    return true;
}

void PaintScreen(platform::WindowId window, const ScreenLayout& layout) {
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    // Declared after the context, so it is destroyed first and drawing ends before the context
    // goes.
    imaging::Graphics graphics(context);
    DrawScreen(graphics, layout);
}

void PressButton(platform::WindowId window, const ScreenLayout& layout, Point point) {
    const SkinButton* button = PressedButtonAt(layout, point);
    if (button == nullptr || (button->traits & QuietPress) != 0) return;
    if (layout.pressSound == PressSound::BeforeDrawing) PlayClickSound();
    DrawOnWindowIn(window, {PressedImageRect(layout, *button)},
                   [&](imaging::Graphics& graphics) { DrawPressed(graphics, layout, *button); });
    if (layout.pressSound == PressSound::AfterDrawing) PlayClickSound();
}

void DrawButtonsAgain(imaging::Graphics& graphics, const ScreenLayout& layout) {
    // The background first, so that it covers no button drawn again after it.
    for (const SkinButton& button : layout.buttons) {
        // A hidden button draws nothing in the second loop, so without this step its pressed image
        // would stay on the window.
        if ((button.traits & KeptOnRelease) == 0 && CurrentLook(button) == ButtonLook::Hidden) {
            RestoreBackground(graphics, layout, button);
        }
    }
    for (const SkinButton& button : layout.buttons) {
        if ((button.traits & KeptOnRelease) == 0) DrawButton(graphics, layout, button, CurrentLook(button));
    }
}

// Lists each distinct, non-empty rectangle once. At (10, 20), a 100 x 40 normal and a 104 x 44
// pressed image give two areas; the pressed rectangle added last equals one of them and is
// dropped.
std::vector<platform::Rect> ButtonAreas(const ScreenLayout& layout, const SkinButton& button) {
    std::vector<platform::Rect> areas;
    auto add = [&](platform::Rect area) {
        if (area.width > 0 && area.height > 0 && std::find(areas.begin(), areas.end(), area) == areas.end()) {
            areas.push_back(area);
        }
    };
    for (std::string_view name : {button.normalImage, button.pressedImage}) {
        const SkinImage& image = FindSkinImage(layout.skin, name);
        add({button.position.x, button.position.y, image.Width(), image.Height()});
    }
    add(PressedImageRect(layout, button));
    return areas;
}

std::vector<platform::Rect> ButtonsAgainAreas(const ScreenLayout& layout) {
    std::vector<platform::Rect> areas;
    for (const SkinButton& button : layout.buttons) {
        // Must skip the same buttons as DrawButtonsAgain, or the areas and the drawing no longer
        // agree.
        if ((button.traits & KeptOnRelease) != 0) continue;
        for (const platform::Rect& area : ButtonAreas(layout, button)) areas.push_back(area);
    }
    return areas;
}

void RedrawButtons(platform::WindowId window, const ScreenLayout& layout) {
    DrawOnWindowIn(window, ButtonsAgainAreas(layout),
                   [&](imaging::Graphics& graphics) { DrawButtonsAgain(graphics, layout); });
}

void ReleaseButton(platform::WindowId window, const ScreenLayout& layout, Point point) {
    // All buttons are redrawn because the one pressed is not known here. This comes before the
    // action, so it shows the looks from before it; an action that changes a look has to get the
    // screen drawn again itself.
    RedrawButtons(window, layout);
    const SkinButton* button = ButtonAt(layout, point);
    if (button != nullptr && button->action != nullptr) button->action(*button);
}

// Actions run inside the LeftButtonUp case, so this returns only after the action has finished.
platform::Handling HandleScreenMessage(const ScreenLayout& layout, const platform::Message& message) {
    switch (message.kind) {
    case platform::MessageKind::Paint: PaintScreen(message.window, layout); return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonDown:
        PressButton(message.window, layout, message.point);
        return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonUp:
        ReleaseButton(message.window, layout, message.point);
        return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

}  // namespace ui
