// A canvas window on the headless backend as start-up makes it: a white FRAME_DRAW_AREA
// child of a workspace screen, run by the canvas procedure, placed for format 16 (500 x 332
// at (164, 116)). The program-wide composition and interaction state start afresh for
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "model/composition.h"
#include "platform/headless/headless_gtest.h"
#include "platform/window.h"
#include "program/browser_state.h"
#include "program/windows.h"
#include "screens/canvas.h"
#include "screens/canvas_interaction.h"
#include "ui/screen.h"
#include "unit/model/drawing_fixtures.h"

namespace screens {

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
        program::Windows() = {};
        program::Windows().canvas = canvas;
        model::ApplyFormat(composition(), model::PrintFormat::Format6x4);
        ui::PlaceCanvasWindow();
        platform::headless::RunUntilIdle();
    }

    void TearDown() override {
        FreshState();
        HeadlessTest::TearDown();
    }

    static model::Composition& composition() { return model::TheComposition(); }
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
        const std::uint32_t generation = model::TheComposition().photoGeneration;
        model::TheComposition() = model::Composition{};
        model::TheComposition().photoGeneration = generation + 1;
        TheCanvasInteraction() = CanvasInteraction{};
        program::TheBrowserState() = program::BrowserState{};
    }
};

}  // namespace screens
