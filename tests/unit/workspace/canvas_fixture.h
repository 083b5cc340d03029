// A canvas window on the headless backend as start-up makes it: a white FRAME_DRAW_AREA
// child of a workspace screen, run by the canvas procedure, placed for format 16 (500 x 332
// at (164, 116)). The program-wide composition and interaction state start afresh for
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/headless_gtest.h"
#include "platform/window.h"
#include "unit/workspace/drawing_fixtures.h"
#include "workspace/canvas.h"
#include "workspace/canvas_interaction.h"
#include "workspace/composition.h"

namespace workspace {

class CanvasFixture : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const auto byDefault = [](const platform::Message&) { return platform::Handling::Default; };
        platform::RegisterWindowClass({"TEST_TOP", byDefault, platform::CursorKind::Arrow, platform::ColourBlack});
        platform::RegisterWindowClass({"FRAME_WORK", byDefault, platform::CursorKind::Arrow, platform::ColourBlack});
        platform::RegisterWindowClass(
            {"FRAME_DRAW_AREA", CanvasProcedure, platform::CursorKind::Hand, platform::ColourWhite});
        top = platform::CreateWindow(
            {"TEST_TOP", "test", platform::WindowStyle::Overlapped, platform::NoWindow, {0, 0, 800, 600}, true});
        workspaceScreen = platform::CreateWindow(
            {"FRAME_WORK", "Morvanta Create", platform::WindowStyle::Child, top, {0, 0, 800, 600}, true});
        canvas = platform::CreateWindow(
            {"FRAME_DRAW_AREA", "", platform::WindowStyle::Child, workspaceScreen, {219, 50, 400, 500}, true});
        FreshState();
        composition().canvasWindow = canvas;
        ApplyFormat(composition(), catalogue::PrintFormat::Format6x4);
        platform::headless::RunUntilIdle();
    }

    void TearDown() override {
        FreshState();
        HeadlessTest::TearDown();
    }

    static Composition& composition() { return TheComposition(); }
    static CanvasInteraction& interaction() { return TheCanvasInteraction(); }

    // Repaints the whole canvas as the other screens ask for it, and lets the paint run.
    void Repaint(platform::Erase erase = platform::Erase::Yes) {
        platform::InvalidateWindow(canvas, erase);
        platform::headless::RunUntilIdle();
    }

    std::uint32_t At(int x, int y) const { return platform::headless::ReadRgb(canvas, x, y); }

    platform::WindowId top = platform::NoWindow;
    platform::WindowId workspaceScreen = platform::NoWindow;
    platform::WindowId canvas = platform::NoWindow;

private:
    // The photo generation goes on counting, as in the program, so that the canvas's copy
    // of an earlier test's photo is never taken for this test's.
    static void FreshState() {
        const std::uint32_t generation = TheComposition().photoGeneration;
        TheComposition() = Composition{};
        TheComposition().photoGeneration = generation + 1;
        TheCanvasInteraction() = CanvasInteraction{};
        catalogue::TheBrowserState() = catalogue::BrowserState{};
    }
};

}  // namespace workspace
