// Photos from outside the program's screens: the command line read before anything starts,
// and a photo handed over by a later start, which brings the window forward at once and
// begins its new creation only once the program is at rest.
#include "app/opened_photos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/background_window.h"
#include "app/command_line.h"
#include "model/composition.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/main_menu.h"
#include "screens/splash.h"
#include "screens/workspace.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "unit/projects/project_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

// Feeds argument lists straight to ReadCommandLine, without windows or a fixture. None of the
// photos has to exist, since only the text of the path is worked on.
TEST(CommandLineTest, AnOptionOrOnePhotoMadeAbsolute) {
    const std::string here = fs::current_path().string();
    struct Case {
        std::vector<std::string> arguments;
        app::CommandAction action;
        std::string photoOrProblem;  // Run: the photo; Refuse: a part of the problem
    };
    // The rows fix the precedence too. Help wins even after a photo, "--" makes a following
    // "-dash.jpg" a file name, and "." and ".." are resolved: from /w/build, "../photos/./sea
    // side.png" becomes "/w/photos/sea side.png". Empty, overlong and second photos are refused
    // instead of ignored.
    const Case cases[] = {
        {{}, app::CommandAction::Run, ""},
        {{"harbour.jpg"}, app::CommandAction::Run, here + "/harbour.jpg"},
        {{"../photos/./sea side.png"},
         app::CommandAction::Run,
         fs::path(here).parent_path().string() + "/photos/sea side.png"},
        {{"/home/me/a.jpg"}, app::CommandAction::Run, "/home/me/a.jpg"},
        {{"--", "-dash.jpg"}, app::CommandAction::Run, here + "/-dash.jpg"},
        {{"--help"}, app::CommandAction::ShowHelp, ""},
        {{"a.jpg", "-h"}, app::CommandAction::ShowHelp, ""},
        {{"--version"}, app::CommandAction::ShowVersion, ""},
        {{"--frobnicate"}, app::CommandAction::Refuse, "'--frobnicate'"},
        {{"-x", "a.jpg"}, app::CommandAction::Refuse, "'-x'"},
        {{"a.jpg", "b.jpg"}, app::CommandAction::Refuse, "one photo"},
        {{""}, app::CommandAction::Refuse, "empty"},
        {{"/" + std::string(5000, 'p')}, app::CommandAction::Refuse, "too long"},
    };
    for (const Case& c : cases) {
        const app::CommandLine read = app::ReadCommandLine(c.arguments);
        // front() on an empty list is undefined, so the row without arguments needs its own label.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(read.action, c.action) << shown;
        if (c.action == app::CommandAction::Run) {
            EXPECT_EQ(read.photo, c.photoOrProblem) << shown;
        }
        if (c.action == app::CommandAction::Refuse) {
            // Only a telling part of the message is required, so its wording can change without
            // breaking the test.
            EXPECT_NE(read.problem.find(c.photoOrProblem), std::string::npos) << read.problem;
        }
    }
}

// Builds the program's real windows on the headless platform, with the splash already over and the
// queue under the test's control: nothing is opened until a test calls OpenQueuedPhotos itself.
class OpenedPhotosTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // These states are globals of the process, so whatever an earlier test left must be
        // cleared before windows are created on top of them.
        screens::TheSplashState() = {};
        screens::TheSplashState().splashPhase = false;
        screens::TheWorkspaceState() = {};
        screens::TheCanvasInteraction() = {};
        program::Windows() = {};
        // The window classes must be registered with their procedures before the windows of those
        // classes are created below.
        ui::ClassProcedures procedures;
        procedures.background = app::BackgroundProcedure;
        procedures.mainMenu = screens::MainMenuProcedure;
        procedures.workspace = screens::WorkspaceProcedure;
        procedures.canvas = screens::CanvasProcedure;
        procedures.textPopup = screens::CaptionEditorProcedure;
        ui::RegisterWindowClasses(procedures);
        ui::CreateScreenWindows();
        ui::CreateTextPopup();
        platform::ShowWindow(program::Windows().background);
        // Works off the messages caused by creating and showing the windows, so a later
        // RunUntilIdle in a test handles only what the test itself set going.
        headless::RunUntilIdle();
    }
    void TearDown() override {
        // The queue is not reset by SetUp, so a leftover photo would be opened in the middle of
        // another test; here the test that left it behind gets the failure.
        EXPECT_EQ(app::QueuedPhotoCount(), 0) << "a photo left waiting for the next test";
        screens::TheSplashState() = {};
        ProjectTest::TearDown();
    }

    static bool Shown(platform::WindowId window) { return headless::IsShown(window); }
};

// Takes one photo through each stage: handed over, queued, held back by the splash, held back by
// the caption editor, and opened.
TEST_F(OpenedPhotosTest, AHandedPhotoComesForwardAtOnceAndWaitsForTheSplashAndTheCaptionEditor) {
    const std::string photo = WritePhoto("handed.png", 80, 60);
    const platform::WindowId background = program::Windows().background;
    screens::TheSplashState().splashPhase = true;
    app::TakeHandedRequest({photo});
    // The raise has happened before any message is processed, whereas the photo enters the queue
    // only once the message loop runs.
    EXPECT_EQ(headless::RaiseCount(background), 1);
    EXPECT_EQ(app::QueuedPhotoCount(), 0) << "acted on inside the wait for input";
    headless::RunUntilIdle();
    // The photo must stay queued here, not be dropped: the count of 1 below shows that a refused
    // attempt leaves it for the next one.
    app::OpenQueuedPhotos();
    EXPECT_TRUE(Shown(program::Windows().mainMenu)) << "acted on during the splash";
    EXPECT_EQ(app::QueuedPhotoCount(), 1);

    screens::TheSplashState().splashPhase = false;
    // Showing the pop-up is enough to hold the photo back, although the splash is now over.
    platform::ShowWindow(program::Windows().textPopup);  // the user is writing a caption
    app::OpenQueuedPhotos();
    EXPECT_EQ(app::QueuedPhotoCount(), 1);
    // An empty photo file shows that the composition was not touched while the caption was being
    // written.
    EXPECT_EQ(model::TheComposition().photoFile, "");

    platform::HideWindow(program::Windows().textPopup);
    app::OpenQueuedPhotos();
    EXPECT_EQ(app::QueuedPhotoCount(), 0);
    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_EQ(model::TheComposition().photoFile, photo);
    // The width of 80 matches the written file, so the picture was really decoded and not just its
    // path noted.
    EXPECT_EQ(model::TheComposition().photoImage.Width(), 80);
}

TEST_F(OpenedPhotosTest, ARequestWithoutAPhotoOnlyComesForwardAndAFileThatIsNoImageIsExplained) {
    // No path still raises the window, as when the program is started a second time without
    // arguments.
    app::TakeHandedRequest({});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::RaiseCount(program::Windows().background), 1);
    EXPECT_EQ(app::QueuedPhotoCount(), 0);

    const std::string notes = TestFolder() + "/notes.jpg";
    // Two bytes of text under a .jpg name: the file exists and can be read, so the failure comes
    // from decoding.
    fixtures::WriteFile(notes, {'n', 'o'});
    app::TakeHandedRequest({notes});
    headless::RunUntilIdle();
    // The answer has to be set up before the call that opens the box, since no user is there to
    // close it.
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    app::OpenQueuedPhotos();
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find(notes), std::string::npos);
    // A photo that cannot be opened leaves the queue, so the message is not shown again at the
    // next attempt, and the main menu stays in place.
    EXPECT_EQ(app::QueuedPhotoCount(), 0);
    EXPECT_TRUE(Shown(program::Windows().mainMenu));
    // One raise for each of the two requests; the failed photo adds none and takes none away.
    EXPECT_EQ(headless::RaiseCount(program::Windows().background), 2);
}

// A drop on a screen that takes none ends at the background window, which ignores it.
TEST_F(OpenedPhotosTest, ADropTheScreensLeaveIsIgnoredByTheBackground) {
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Options);
    // A valid photo is dropped, so that it is ignored because of the screen and not because of the
    // file.
    headless::DropFiles(program::Windows().options, 300, 300, {WritePhoto()});
    headless::RunUntilIdle();
    EXPECT_TRUE(Shown(program::Windows().options));
    EXPECT_EQ(app::QueuedPhotoCount(), 0);
    EXPECT_EQ(model::TheComposition().photoFile, "");
}

}  // namespace
