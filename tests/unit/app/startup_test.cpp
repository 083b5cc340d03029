// Start-up: the settings with their clamps, the install folder, and the windows made.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/background_window.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/screen_windows.h"

namespace {

using platform::headless::HeadlessTest;
namespace headless = platform::headless;

// Adds the making of windows to the headless fixture. A test that depends on windowed or
// full-screen layout sets Settings().fullScreen before it calls MakeWindows, because the places
// and titles are fixed while the windows are made.
class StartupTest : public HeadlessTest {
protected:
    // The order matters: the screen size is set before a window is placed by it, and the classes
    // are registered before windows of those classes are made. The final run handles the messages
    // that creation left waiting, so a test looks at settled windows.
    void MakeWindows(platform::Size screen) {
        headless::SetScreenSize(screen);
        ui::ClassProcedures procedures;
        procedures.background = app::BackgroundProcedure;
        ui::RegisterWindowClasses(procedures);
        ui::CreateScreenWindows();
        ui::CreateTextPopup();
        headless::RunUntilIdle();
    }
};

struct ClampCase {
    const char* name;
    std::optional<std::int32_t> stored;  // nothing: the setting is absent
    std::int32_t expected;
};

// An empty value writes nothing, and it does not remove a value stored earlier either. ASSERT_TRUE
// in a helper returns from the helper alone, so after a failed write the calling test still goes
// on.
void Store(const char* name, std::optional<std::int32_t> value) {
    if (value) {
        ASSERT_TRUE(platform::WriteSettingNumber(name, *value).Ok());
    }
}

TEST_F(StartupTest, QualityIsClampedToAtLeastThirty) {
    // The absent case has to come first, since later rounds leave their value stored. 29 and 30
    // stand on both sides of the limit, and 250 shows that a larger value passes unchanged.
    for (ClampCase c : {ClampCase{"CompValue", std::nullopt, 30}, ClampCase{"CompValue", 29, 30},
                        ClampCase{"CompValue", 30, 30}, ClampCase{"CompValue", 250, 250}}) {
        Store(c.name, c.stored);
        program::ReadStartupSettings();
        // In the failure message -999 stands for an absent setting.
        EXPECT_EQ(program::Settings().jpegQuality, c.expected) << c.stored.value_or(-999);
    }
}

TEST_F(StartupTest, StepsBelowOneBecomeThree) {
    for (const char* name : {"GrowStep", "RotStep"}) {
        // This is a replacement and not a clamp to the nearest allowed value: 0 and -4 give 3,
        // while 1 is kept as 1. Each name has its own key, so RotStep is still absent when its
        // turn comes after GrowStep.
        for (ClampCase c : {ClampCase{name, std::nullopt, 3}, ClampCase{name, 0, 3}, ClampCase{name, -4, 3},
                            ClampCase{name, 1, 1}, ClampCase{name, 5, 5}}) {
            Store(c.name, c.stored);
            program::ReadStartupSettings();
            const std::int32_t read =
                std::string(name) == "GrowStep" ? program::Settings().growStep : program::Settings().rotationStep;
            EXPECT_EQ(read, c.expected) << name << " " << c.stored.value_or(-999);
        }
    }
}

TEST_F(StartupTest, WithoutSettingsTheProgramStartsWindowedWithDefaults) {
    program::ReadStartupSettings();
    EXPECT_EQ(program::Settings().fullScreen, 0);
    EXPECT_EQ(program::Settings().jpegQuality, 30);
    EXPECT_EQ(program::Settings().growStep, 3);
    EXPECT_EQ(program::Settings().rotationStep, 3);
    // With no InstallPath stored, the folder is the executable's path up to and including its last
    // slash.
    EXPECT_EQ(program::FindInstallFolder("/opt/quillory/quillory"), "/opt/quillory/");
}

TEST_F(StartupTest, InstallPathSettingWinsOverTheExecutablesFolder) {
    ASSERT_TRUE(platform::WriteSettingText("InstallPath", "/srv/frames").Ok());
    // The setting was stored without a final slash and comes back with one, so a file name can be
    // appended directly.
    EXPECT_EQ(program::FindInstallFolder("/opt/quillory/quillory"), "/srv/frames/");
}

TEST_F(StartupTest, WindowedBackgroundIsCentredByTheFixedFormula) {
    // An 800 by 600 window exactly centred on this screen would stand at (112, 84); the expected
    // place is 10 to the left of that and 50 above it.
    EXPECT_EQ(ui::WindowedPosition({1024, 768}), (platform::Point{102, 34}));
    program::Settings().fullScreen = 0;
    MakeWindows({1024, 768});
    const program::ProgramWindows& w = program::Windows();
    EXPECT_EQ(platform::WindowRect(w.background), (platform::Rect{102, 34, 800, 600}));
    EXPECT_EQ(platform::WindowTitle(w.background), "The Quillory 6.24");
}

TEST_F(StartupTest, FullScreenBackgroundCoversTheInterfaceAtTheOrigin) {
    program::Settings().fullScreen = 1;
    MakeWindows({1024, 768});
    const program::ProgramWindows& w = program::Windows();
    // The size stays 800 by 600 although the screen is 1024 by 768: full screen moves the window
    // to the origin and does not stretch it.
    EXPECT_EQ(platform::WindowRect(w.background), (platform::Rect{0, 0, 800, 600}));
    EXPECT_EQ(platform::WindowTitle(w.background), "Quillory 6.24");
}

TEST_F(StartupTest, EveryWindowHasItsClassTitlePlaceAndVisibility) {
    program::Settings().fullScreen = 0;
    MakeWindows({1024, 768});
    const program::ProgramWindows& w = program::Windows();
    struct Row {
        platform::WindowId window;
        const char* className;
        const char* title;
        platform::Rect rect;
        bool shown;
    };
    // With the background shown, the main menu is the one row expected to be visible. The popup's
    // x of 306 equals (1024 - 412) / 2, which centres its width on the screen.
    const Row rows[] = {
        {w.mainMenu, "FRAME_MAIN", "Morvanta Main", {0, 0, 800, 600}, true},
        {w.workspace, "FRAME_WORK", "Morvanta Create", {0, 0, 800, 600}, false},
        {w.frameBrowser, "FRAME_BROWSE", "Morvanta Frame Browser", {0, 0, 800, 600}, false},
        {w.projectBrowser, "PROJECT_BROWSE", "Morvanta Project Browser", {0, 0, 800, 600}, false},
        {w.options, "OPTIONS", "Options Window", {0, 0, 800, 600}, false},
        {w.canvas, "FRAME_DRAW_AREA", "", {219, 50, 400, 500}, false},
        {w.textPopup, "DRAW_TEXT", "Text Object", {306, 139, 412, 413}, false},
    };
    platform::ShowWindow(w.background);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(platform::WindowClassName(row.window), row.className);
        EXPECT_EQ(platform::WindowTitle(row.window), row.title);
        EXPECT_EQ(platform::WindowRect(row.window), row.rect);
        EXPECT_EQ(headless::IsShown(row.window), row.shown);
    }
    const platform::Rect boxes[4] = {{168, 530, 40, 24}, {268, 530, 40, 24}, {442, 530, 40, 24}, {582, 530, 40, 24}};
    for (int box = 0; box < 4; ++box) {
        EXPECT_EQ(platform::WindowRect(w.numberBoxes[box]), boxes[box]);
        EXPECT_EQ(platform::ParentWindow(w.numberBoxes[box]), w.options);
    }
    EXPECT_EQ(platform::WindowRect(w.fontList), (platform::Rect{24, 252, 190, 160}));
    EXPECT_EQ(platform::WindowRect(w.captionEditor), (platform::Rect{30, 72, 251, 128}));
}

TEST_F(StartupTest, MaximisingLeavesTheWindowWhereAndAsLargeAsItWas) {
    program::Settings().fullScreen = 0;
    MakeWindows({1024, 768});
    const platform::WindowId background = program::Windows().background;
    platform::ShowWindow(background);
    // The expected rectangle is the one the windowed background was created with, so maximising
    // changes neither place nor size.
    EXPECT_EQ(headless::Maximize(background), (platform::Rect{102, 34, 800, 600}));
}

TEST_F(StartupTest, ClosingTheBackgroundWindowEndsTheLoopWithCodeZero) {
    program::Settings().fullScreen = 0;
    MakeWindows({1024, 768});
    platform::ShowWindow(program::Windows().background);
    headless::CloseBox(program::Windows().background);
    // The close has to be worked through by the message loop before there is a quit code to look
    // at.
    headless::RunUntilIdle();
    // Comparing with an optional tells an exit with code 0 from a loop that was never asked to
    // end.
    EXPECT_EQ(headless::QuitCode(), std::optional<int>(0));
}

}  // namespace
