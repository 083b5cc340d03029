#include "screens/canvas_interaction.h"

#include <cstdint>

#include "imaging/graphics.h"
#include "model/photo_fit.h"
#include "program/browser_state.h"
#include "program/windows.h"
#include "screens/canvas.h"
#include "screens/creation_history.h"
#include "ui/screen.h"

namespace screens {

namespace {

constexpr double WheelScaleStep = 0.01;

void RepaintWithErasing(platform::WindowId canvas) { platform::InvalidateWindow(canvas, platform::Erase::Yes); }

void OnPaint(platform::WindowId canvas) {
    platform::DeviceContext context = platform::BeginPaint(canvas);
    PaintCanvas(context);
}

// The press picks what is dragged: the caption under the cursor, else the photo. The mouse
// is not captured, so moves are seen only over the canvas.
void OnLeftButtonDown(platform::WindowId canvas, platform::Point point) {
    model::Composition& composition = model::TheComposition();
    CanvasInteraction& state = TheCanvasInteraction();
    state.pressPoint = point;
    state.lastMouse = {-1, -1};
    // Drawn straight onto the window and shown once, when the context is released.
    platform::DeviceContext context = platform::GetWindowContext(canvas);
    {
        imaging::Graphics graphics(context);
        InvertSelectionMark(graphics, composition);  // takes off the mark the last paint drew
    }
    if (HitTestCaptions(composition, point)) {
        const std::size_t slot = static_cast<std::size_t>(composition.selectedCaption);
        const model::CaptionBounds& bounds = composition.captions[slot].captionBounds;
        state.dragOrigin = {bounds.left, bounds.top};
    } else {
        state.dragOrigin = {composition.photoOffsetX, composition.photoOffsetY};
    }
    state.dragPosition = state.dragOrigin;
    state.feedbackShown = state.dragOrigin;
    state.dragActive = true;
    PaintCanvas(context);  // in drag mode: the feedback rectangle once, at dragPosition
    platform::SetFocus(canvas);
}

void OnMouseMove(platform::WindowId canvas, platform::Point point) {
    CanvasInteraction& state = TheCanvasInteraction();
    if (!state.dragActive) return;
    state.dragPosition = {point.x - state.pressPoint.x + state.dragOrigin.x,
                          point.y - state.pressPoint.y + state.dragOrigin.y};
    if (point != state.lastMouse) {
        platform::DeviceContext context = platform::GetWindowContext(canvas);
        PaintCanvas(context);
    }
    state.lastMouse = point;
}

// The release's own position does not count: the last dragPosition does, so a press and
// release without a move changes nothing but the selection.
void FinishDrag(platform::WindowId canvas) {
    model::Composition& composition = model::TheComposition();
    CanvasInteraction& state = TheCanvasInteraction();
    if (state.dragActive) {
        const CreationStep step;
        state.dragActive = false;
        if (composition.selectedCaption != -1) {
            model::MoveCaption(composition, state.dragPosition.x, state.dragPosition.y);
        } else {
            model::MovePhoto(composition, state.dragPosition.x, state.dragPosition.y);
        }
    }
    RepaintWithErasing(canvas);
}

// The wheel acts on the photo, whether or not a caption is selected; only the delta's sign counts.
void OnWheel(platform::WindowId canvas, int delta) {
    if (delta == 0) return;
    const CreationStep step(model::StepMerge::WheelBurst);
    model::StepScale(model::TheComposition(), delta > 0 ? WheelScaleStep : -WheelScaleStep);
    RepaintWithErasing(canvas);
}

void OnKeyDown(platform::WindowId canvas, const platform::Message& message) {
    model::Composition& composition = model::TheComposition();
    CanvasInteraction& state = TheCanvasInteraction();
    if (HandleHistoryKey(message)) return;
    switch (message.key) {
    case platform::KeyDelete: {
        if (composition.selectedCaption == -1) return;
        const CreationStep step;
        model::DeleteCaption(composition);  // the selection stays on the emptied slot
        RepaintWithErasing(canvas);
        return;
    }
    case platform::KeySpace:
        if (state.seeThrough || message.autoRepeat) return;
        state.seeThrough = true;
        RepaintWithErasing(canvas);
        return;
    case FitToOpeningKey:
        if (!message.autoRepeat) FitToOpening();
        return;
    case platform::KeyBackspace: {
        const CreationStep step;
        model::ClearFrame(composition);
        ui::PlaceCanvasWindow();
        program::ResetBrowserToGroups(program::TheBrowserState());
        RepaintWithErasing(canvas);
        return;
    }
    default: return;
    }
}

}  // namespace

CanvasInteraction& TheCanvasInteraction() {
    static CanvasInteraction state;
    return state;
}

bool HitTestCaptions(model::Composition& composition, platform::Point point) {
    for (int slot = 0; slot < model::CaptionSlots; ++slot) {
        const model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
        // An empty slot keeps the rectangle (0, 0, 0, 0), which with its edges included would
        // still contain the canvas's corner pixel: a press there would select a caption that
        // is not drawn, and grow, shrink and the matte would then act on nothing visible.
        if (caption.captionKind != model::CaptionText) continue;
        const model::CaptionBounds& bounds = caption.captionBounds;
        if (bounds.left <= point.x && point.x <= bounds.right && bounds.top <= point.y && point.y <= bounds.bottom) {
            composition.selectedCaption = slot;
            return true;
        }
    }
    composition.selectedCaption = -1;
    return false;
}

void FinishCanvasDrag() { FinishDrag(program::Windows().canvas); }

void FitToOpening() {
    if (TheCanvasInteraction().dragActive) return;
    const CreationStep step;  // one step to undo
    if (model::FitPhotoToOpening(model::TheComposition())) RepaintWithErasing(program::Windows().canvas);
}

platform::Handling CanvasProcedure(const platform::Message& message) {
    using platform::MessageKind;
    const platform::WindowId canvas = message.window;
    switch (message.kind) {
    case MessageKind::Paint: OnPaint(canvas); return platform::Handling::Handled;
    case MessageKind::LeftButtonDown: OnLeftButtonDown(canvas, message.point); return platform::Handling::Handled;
    case MessageKind::MouseMove: OnMouseMove(canvas, message.point); return platform::Handling::Handled;
    case MessageKind::LeftButtonUp: FinishDrag(canvas); return platform::Handling::Handled;
    case MessageKind::MouseWheel: OnWheel(canvas, message.wheelDelta); return platform::Handling::Handled;
    case MessageKind::KeyDown: OnKeyDown(canvas, message); return platform::Handling::Handled;
    case MessageKind::KeyUp:
        TheCanvasInteraction().seeThrough = false;  // drawn opaque again at the next repaint
        return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

}  // namespace screens
