// The pictures and captions the benchmarks compose with: a camera-sized photo of smooth
// gradients with fine detail, a frame of a shaded band around a transparent opening, and
// bold captions measured as a canvas paint would have left them; and the workspace's windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/font.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/window.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/workspace.h"
#include "ui/screen_windows.h"

namespace bench {

// Smooth gradients with fine detail and a coarse checker, as a camera picture has, opaque.
inline imaging::Image MakePhoto(int width = 6000, int height = 4000) {
    imaging::Image photo = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = photo.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t detail = ((x * 7919u) ^ (y * 104729u)) % 23;
            std::uint32_t r = x * 200 / width + detail;
            std::uint32_t g = y * 200 / height + detail;
            std::uint32_t b = ((x / 250 + y / 250) % 2) * 120 + detail;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return photo;
}

// A shaded band `border` pixels wide around a transparent opening.
inline imaging::Image MakeFrame(int width, int height, int border) {
    imaging::Image frame = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = frame.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            bool opening = x >= border && x < width - border && y >= border && y < height - border;
            std::uint32_t shade = 90 + (x + y) % 60;
            row[x] = opening ? 0 : 0xFF000000u | (shade << 16) | ((shade * 3 / 4) << 8) | (shade / 2);
        }
    }
    return frame;
}

// A bold Arial caption in the slot, its right and bottom as a canvas paint would have measured them.
inline void PutCaption(model::Composition& composition, int slot, const char* text, int left, int top,
                       int height = 24) {
    model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    caption.captionKind = model::CaptionText;
    std::snprintf(caption.captionText, sizeof caption.captionText, "%s", text);
    caption.captionFont.lfHeight = height;
    caption.captionFont.lfWeight = 700;
    imaging::SetFaceName(caption.captionFont, "Arial");
    caption.captionColor = 0x202020;
    caption.captionBounds = {left, top, left + 12 * static_cast<int>(std::string(text).size()) + 20, top + height};
    if (composition.captionCount < slot + 1) composition.captionCount = slot + 1;
}

// The program's windows as start-up makes them, with the workspace and its canvas working
// (no skin: the screens draw no images, the canvas draws the composition), the background
// window shown. Returns the workspace window. `canvas` may stand around the canvas's own
// procedure, to see when it paints.
inline platform::WindowId MakeWorkspaceWindows(platform::WindowProcedure canvas = screens::CanvasProcedure) {
    program::Windows() = {};
    ui::ClassProcedures procedures;
    procedures.workspace = screens::WorkspaceProcedure;
    procedures.canvas = std::move(canvas);
    ui::RegisterWindowClasses(procedures);
    ui::CreateScreenWindows();
    platform::ShowWindow(program::Windows().background);
    return program::Windows().workspace;
}

}  // namespace bench
