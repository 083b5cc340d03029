// The project browser on the headless backend over a "MyFrames" folder each test fills,
// clicked at its own coordinates: name order and the list's limits, paging with its empty last
// page, the fitting rule, opening a project (and staying when it cannot be opened, with the
// numbers as they were), and the right-click deletion with its question, its marker, the new
// list, the current project and the main menu's picture.
#include "screens/project_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/project_state.h"
#include "program/windows.h"
#include "projects/projects.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "unit/projects/project_fixture.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::MessageAnswer;
using platform::Point;
using skintest::ColourOf;

// Click points inside the Next, Previous and Back buttons, in the browser window's own
// coordinates.
constexpr Point NextClick{480, 550}, PreviousClick{280, 550}, BackClick{720, 560};
// The middle of each cell's picture box, inside any fitted picture.
constexpr Point CellMiddle[6] = {{142, 188}, {404, 188}, {669, 188}, {142, 368}, {404, 368}, {669, 368}};
// Inside each cell's marker (a 40 x 30 image in the test skin) but left of any fitted picture.
constexpr Point InMarker[6] = {{36, 126}, {298, 126}, {563, 126}, {36, 306}, {298, 306}, {563, 306}};

// Each test fills MyFrames first, then calls Open, then clicks and reads pixels back. Pictures of
// one flat colour stand for projects, so a single pixel in a cell tells which project it shows,
// and the skin's background colour there means an empty cell.
class ProjectBrowserTest : public projecttest::ProjectTest {
protected:
    // The order matters: the base SetUp comes before install is used, the skin is loaded before
    // the windows are made, and the browser's id is read after MakeProgramWindows. The browser
    // state is global, so it is cleared here and again in TearDown to keep one test's state out of
    // the next.
    void SetUp() override {
        ProjectTest::SetUp();
        skintest::LoadLooseSkin(install);
        program::TheBrowserState() = {};
        ui::ClassProcedures procedures;
        // This is the one procedure set here. The tests look at the other windows for visibility,
        // focus and place, not for what they draw.
        procedures.projectBrowser = screens::ProjectBrowserProcedure;
        skintest::MakeProgramWindows(procedures);
        browser = program::Windows().projectBrowser;
    }
    void TearDown() override {
        program::TheBrowserState() = {};
        ProjectTest::TearDown();
    }

    static std::uint32_t PictureColour(int number) {
        // Each step adds 11, 9 and 7 to red, green and blue, so number 1 gives 0x233957. Up to
        // number 21 no channel overflows, which keeps the result within 24 bits and the colours
        // distinct; the tests here stay at 11 or below.
        return 0x183050u + 0x0B0907u * static_cast<std::uint32_t>(number);
    }

    // A project's picture in one colour. Its bytes are a PNG, so that pixels compare exactly;
    // the program decodes a picture by its content, whatever its name says.
    void WritePicture(const std::string& name, std::uint32_t rgb, int width = 600, int height = 400) {
        fixtures::WriteFile(MyFrames(name), skintest::SolidPng(rgb, width, height));
    }
    // Picture "frame_%.5d.jpg" in the number's colour and a project file beside it (bytes
    // that only deletions look at).
    void WriteProject(int number) {
        WritePicture(projects::PictureFileName(number), PictureColour(number));
        fixtures::WriteFile(MyFrames(projects::ProjectFileName(number)), ziptest::ToBytes("project"));
    }

    // As the main menu opens the screen.
    void Open() {
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::ProjectBrowser);
        // The names are taken from the folder by this call, so files a test writes after Open are
        // not on the list until it is made again. The tests with a table of cases call Open once
        // for each case for that reason.
        screens::ListProjects();
        headless::RunUntilIdle();
    }
    // Runs the queue until it is idle, so a dialog opened by the click has been answered by the
    // time this returns. An expected answer must therefore be registered with ExpectMessageBox
    // before the click.
    void Click(Point p, headless::Button button = headless::Button::Left) {
        headless::Click(browser, p.x, p.y, button);
        headless::RunUntilIdle();
    }
    // Reads the browser's own picture, which can be read even while the window is hidden.
    std::uint32_t At(Point p) const { return headless::ReadRgb(browser, p.x, p.y); }
    // Reads what has reached the screen, through the background window. The same points serve as
    // for At. The deletion tests use it while the question is open, to prove that the marker was
    // presented and not just drawn.
    std::uint32_t Presented(Point p) const { return headless::PresentedPixel(program::Windows().background, p.x, p.y); }

    // What a marker drawn at 65 % over `under` looks like.
    static bool IsMarkerOver(std::uint32_t seen, const char* marker, std::uint32_t under) {
        const std::uint32_t over = ColourOf(marker);
        for (int shift : {16, 8, 0}) {
            // The channels are compared one at a time. For example, 0xFF over 0x00 should give
            // 165.75, and the tolerance of 1.5 accepts 165, 166 and 167, so either way of rounding
            // passes.
            const double blend = 0.65 * ((over >> shift) & 0xFF) + 0.35 * ((under >> shift) & 0xFF);
            if (std::abs(static_cast<double>((seen >> shift) & 0xFF) - blend) > 1.5) return false;
        }
        return true;
    }

    // Every file of MyFrames with its bytes.
    std::map<std::string, platform::Bytes> MyFramesFiles() const {
        std::map<std::string, platform::Bytes> files;
        // A folder that cannot be listed counts as empty. Comparing two of these maps shows a file
        // added, removed or changed in its bytes.
        for (const std::string& name :
             platform::ListFolder(install + "MyFrames").value_or(std::vector<std::string>{})) {
            files[name] = projecttest::ReadBytes(MyFrames(name));
        }
        return files;
    }

    // Reads the setting itself and not TheProjectState(), so that a test can tell a stored number
    // from one changed in memory alone. The starting value -1 is no project's number.
    static std::int32_t StoredCurrentProject() {
        std::int32_t value = -1;
        platform::ReadSettingNumber("KVCurrentProject", value);
        return value;
    }

    std::vector<std::string> Listed() const {
        // The span only refers to the browser's strings. The copy keeps a test's names usable
        // after the list is made again.
        const std::span<const std::string> listed = screens::ListedProjects();
        return {listed.begin(), listed.end()};
    }

    platform::WindowId browser = platform::NoWindow;
};

// The two long names differ by one byte: the one of 29 bytes is listed and the one of 30 is not.
// "frame_00007.JPG" shows that the extension's case does not matter.
TEST_F(ProjectBrowserTest, PicturesListInNameOrderWithinTheListsLimits) {
    // Made out of order, with a capital extension, and names the list leaves out: hidden,
    // not a picture, 30 bytes long.
    const std::vector<std::string> made = {"frame_00010.jpg",
                                           "frame_00002.jpg",
                                           "frame_00007.JPG",
                                           "frame_00005.jpg",
                                           ".frame_00001.jpg",
                                           "notes.txt",
                                           "frame_00003.qlp",
                                           "frame_00004_and_a_long_nam.jpg",
                                           "frame_00004_and_a_long_na.jpg"};
    std::map<std::string, std::uint32_t> colours;
    for (std::size_t i = 0; i < made.size(); ++i) {
        colours[made[i]] = PictureColour(static_cast<int>(i));
        // All nine files hold a real picture, "notes.txt" and the .qlp included, so it is by their
        // names that some stay off the list. The colour follows the place in `made`, not the
        // number in the name.
        WritePicture(made[i], colours[made[i]]);
    }
    Open();
    const std::vector<std::string> listed = Listed();
    EXPECT_EQ(listed, (std::vector<std::string>{"frame_00002.jpg", "frame_00004_and_a_long_na.jpg", "frame_00005.jpg",
                                                "frame_00007.JPG", "frame_00010.jpg"}));
    // Five names remain, so cells 0 to 4 are checked against their files and cell 5 must be
    // background.
    for (std::size_t k = 0; k < listed.size() && k < 6; ++k) EXPECT_EQ(At(CellMiddle[k]), colours[listed[k]]) << k;
    EXPECT_EQ(At(CellMiddle[5]), ColourOf("view_projects_bg.png"));

    // Ten thousand at most: the first of the name order.
    fs::remove_all(install + "MyFrames");
    // An ofstream does not create folders, so the folder has to exist before the loop.
    fs::create_directories(install + "MyFrames");
    // Writes 10001 empty files, numbers 10000 down to 0, so the order of creation is the reverse
    // of the name order. The one that must drop out is "frame_10000.jpg", last by name though made
    // first. Being empty, they also show that a file is listed without being a valid picture.
    for (int number = 10000; number >= 0; --number) std::ofstream(MyFrames(projects::PictureFileName(number)));
    Open();
    // An assertion that stops the test, because front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(Listed().size(), 10000u);
    EXPECT_EQ(Listed().front(), "frame_00000.jpg");
    EXPECT_EQ(Listed().back(), "frame_09999.jpg");
}

// The expected rows follow this rule: Next adds 6 when the result is at most the number of
// projects, otherwise it goes to that number minus 6, but not below 0. With 8 projects, 6 is
// followed by 8 - 6 = 2. With 12, 6 + 6 = 12 is still allowed and shows the empty page, and the
// next click gives 12 - 6 = 6. With 4, the first row stays 0. Previous takes 6 away, stopping at
// 0.
TEST_F(ProjectBrowserTest, NextPageMayShowAnEmptyLastPage) {
    struct Case {
        int projects;
        std::vector<Point> clicks;
        std::vector<int> firstShown;  // after each click
    };
    const Case cases[] = {
        {8, {NextClick, NextClick, PreviousClick}, {6, 2, 0}},
        {12, {NextClick, NextClick, NextClick, PreviousClick}, {6, 12, 6, 0}},
        {4, {NextClick, PreviousClick}, {0, 0}},
    };
    for (const Case& c : cases) {
        fs::remove_all(install + "MyFrames");
        for (int number = c.projects - 1; number >= 0; --number) WriteProject(number);
        Open();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            Click(c.clicks[i]);
            for (int k = 0; k < 6; ++k) {
                // The row a cell should show. On the empty page of 12 projects the rows are 12 to
                // 17, all past the end, so all six cells must be background.
                const int row = c.firstShown[i] + k;
                const std::uint32_t expected = row < c.projects ? PictureColour(row) : ColourOf("view_projects_bg.png");
                EXPECT_EQ(At(CellMiddle[k]), expected) << c.projects << " projects, click " << i << ", cell " << k;
            }
        }
    }
}

// A picture at least as wide as it is high is scaled to 192 wide, a taller one to 122 high, and
// the other side follows with its fraction dropped: 400 * 192 / 600 = 128, 400 * 122 / 600 = 81,
// 500 * 192 / 700 = 137. A square one becomes 192 x 192. Each is centred on its cell's CellMiddle
// point, give or take a pixel.
TEST_F(ProjectBrowserTest, PicturesAreFittedIntoTheirBoxesByTheirLongerSide) {
    struct Case {
        int width, height;
        // In the table the first number of each sum is the cell's corner and the second the
        // picture's offset from it. The offset is negative where the picture rises above its
        // cell's top.
        platform::Rect drawn;  // in the cell of its row
    };
    const Case cases[] = {
        {600, 400, {32 + 14, 122 + 2, 192, 128}},
        {400, 600, {294 + 69, 122 + 5, 81, 122}},
        {700, 500, {559 + 14, 122 - 2, 192, 137}},  // a little taller than the box, as designed
        {300, 300, {32 + 14, 302 - 30, 192, 192}},  // square: fitted as a wider one
    };
    for (int row = 0; row < 4; ++row) {
        WritePicture(projects::PictureFileName(row), PictureColour(row), cases[row].width, cases[row].height);
    }
    Open();
    const std::uint32_t background = ColourOf("view_projects_bg.png");
    for (int row = 0; row < 4; ++row) {
        const platform::Rect r = cases[row].drawn;
        const std::uint32_t colour = PictureColour(row);
        const int midX = r.x + r.width / 2, midY = r.y + r.height / 2;
        // The inside probes lie one pixel in from each edge and the outside ones directly beyond
        // it. A picture drawn one pixel too large, or one pixel away from its place, therefore
        // covers a point that must be background.
        EXPECT_EQ(At({r.x + 1, midY}), colour) << row;
        EXPECT_EQ(At({r.x + r.width - 2, midY}), colour) << row;
        EXPECT_EQ(At({midX, r.y + 1}), colour) << row;
        EXPECT_EQ(At({midX, r.y + r.height - 2}), colour) << row;
        EXPECT_EQ(At({r.x - 1, midY}), background) << row;
        EXPECT_EQ(At({r.x + r.width, midY}), background) << row;
        EXPECT_EQ(At({midX, r.y - 1}), background) << row;
        EXPECT_EQ(At({midX, r.y + r.height}), background) << row;
    }
}

TEST_F(ProjectBrowserTest, AnEmptyOrMissingFolderGivesAPageWhereNoClickDoesAnything) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // in MyFrames; none: no folder at all
        bool folder;
    };
    const Case cases[] = {
        {"no folder", {}, false},
        {"empty folder", {}, true},
        {"a picture that does not decode", {"frame_00001.jpg"}, true},
    };
    // A number that no case here has a file for, so any click that opened a project or chose a new
    // current one would show in the check below.
    program::TheProjectState().currentProjectNumber = 6;
    for (const Case& c : cases) {
        fs::remove_all(install + "MyFrames");
        if (c.folder) fs::create_directories(install + "MyFrames");
        for (const std::string& name : c.files) fixtures::WriteFile(MyFrames(name), ziptest::ToBytes("not a picture"));
        Open();
        // The file that does not decode is still listed, yet its cell stays background and must
        // ignore both buttons: it is neither opened nor deleted.
        EXPECT_EQ(Listed(), c.files) << c.what;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(At(CellMiddle[k]), ColourOf("view_projects_bg.png")) << c.what << ", cell " << k;
            Click(CellMiddle[k]);
            Click(CellMiddle[k], headless::Button::Right);
        }
        Click(NextClick);
        // An unexpected dialog would have failed the test already.
        EXPECT_TRUE(headless::MessageBoxes().empty()) << c.what;
        EXPECT_TRUE(headless::IsShown(browser)) << c.what;
        EXPECT_FALSE(headless::IsShown(program::Windows().workspace)) << c.what;
        EXPECT_EQ(program::TheProjectState().currentProjectNumber, 6) << c.what;
        if (!c.files.empty()) {
            EXPECT_TRUE(fs::exists(MyFrames(c.files[0]))) << c.what;
        }
    }
}

TEST_F(ProjectBrowserTest, ButtonsShowTheirPressAndBackReturnsToTheMainMenu) {
    WriteProject(1);
    Open();
    // Press and release are sent apart so that the pressed image can be seen in between. The click
    // sound belongs to the press: it is counted before the button is released.
    headless::Press(browser, NextClick.x, NextClick.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At({466, 536}), ColourOf("view_projects_next_over.png"));
    EXPECT_EQ(headless::Sounds().size(), 1u);
    headless::Release(browser, NextClick.x, NextClick.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At({466, 536}), ColourOf("view_projects_next.png"));
    // With a single project, Next leaves the first row at 0, so the picture is still in the first
    // cell.
    EXPECT_EQ(At(CellMiddle[0]), PictureColour(1));

    Click(BackClick);
    EXPECT_FALSE(headless::IsShown(browser));
    EXPECT_TRUE(headless::IsShown(program::Windows().mainMenu));
}

TEST_F(ProjectBrowserTest, OpeningAPictureShowsItsProjectInTheWorkspace) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    const std::string photo = WritePhoto();
    MakeCreation(model::PrintFormat::Format6x4, photo);
    // SaveProject saves under the current number, so the number has to be set before each save.
    // Projects 3 and 5 are written this way and take cells 0 and 1.
    program::TheProjectState().currentProjectNumber = 3;
    projects::SaveProject();
    MakeCreation(model::PrintFormat::Format5x7, photo);
    model::TheComposition().matteColor = 0x00123456;
    program::TheProjectState().currentProjectNumber = 5;
    projects::SaveProject();
    // Now a new creation of another number is in the workspace, and the frame browser was
    // last left inside a group, entered from the workspace.
    MakeCreation(model::PrintFormat::Format8x10, photo);
    // Number 8 is in memory only and is not saved. Its format differs from both saved projects, so
    // the checks below pass only if project 5 was really loaded.
    program::TheProjectState().currentProjectNumber = 8;
    program::TheBrowserState() = {program::BrowseLevel::FrameLevel, 4, true};

    Open();
    Click(CellMiddle[1]);

    // The unsaved creation is replaced without a question.
    EXPECT_TRUE(headless::MessageBoxes().empty());
    const model::Composition& composition = model::TheComposition();
    EXPECT_EQ(composition.printFormat, model::PrintFormat::Format5x7);
    EXPECT_EQ(composition.matteColor, 0x00123456u);
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 5);
    EXPECT_EQ(StoredCurrentProject(), 5);
    EXPECT_FALSE(headless::IsShown(browser));
    EXPECT_TRUE(headless::IsShown(program::Windows().workspace));
    EXPECT_TRUE(headless::IsShown(program::Windows().canvas));
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);
    // The canvas has the place and shape of the opened format: 5 : 7 at a height of 400 is 285.7,
    // here 286 wide.
    EXPECT_EQ(platform::WindowRect(program::Windows().canvas), (platform::Rect{247, 82, 286, 400}));
    // All three values were set to something else before the click, so each check proves a reset.
    const program::BrowserState& state = program::TheBrowserState();
    EXPECT_EQ(state.browseLevel, program::BrowseLevel::GroupLevel);
    EXPECT_EQ(state.firstShown, 0);
    EXPECT_FALSE(state.enteredFromWorkspace);
    // The opening marker went onto the browser before the work, and stays in its hidden picture.
    EXPECT_TRUE(IsMarkerOver(At(InMarker[1]), "loading.png", ColourOf("view_projects_bg.png")));
}

TEST_F(ProjectBrowserTest, APictureWhoseProjectDoesNotOpenLeavesTheNumbersAndStays) {
    InstallOakGroup({"6X4"});
    MakeCreation(model::PrintFormat::Format6x4, WritePhoto());
    program::TheProjectState().currentProjectNumber = 3;
    projects::SaveProject();
    // The bytes of a project that opens properly. Under an unsuitable name they show that the name
    // alone is enough for a refusal.
    const platform::Bytes project3 = projecttest::ReadBytes(MyFrames("frame_00003.qlp"));

    struct Case {
        const char* picture;
        std::optional<platform::Bytes> projectFile;  // beside it, named as the browser derives it
        const char* named;                           // in the message
    };
    const Case cases[] = {
        {"frame_00004.jpg", std::nullopt, "frame_00004"},
        {"frame_00006.jpg", ziptest::ToBytes("too short"), "frame_00006"},
        // Intact projects under names the program never gives: opened, they would take
        // number 0 or 7 and be saved over that project.
        {"holiday.jpg", project3, "holiday.jpg"},
        {"frame_7.jpg", project3, "frame_7.jpg"},
    };
    for (const Case& c : cases) {
        WritePicture(c.picture, PictureColour(9));
        // Replaces the last three characters and keeps the dot: "frame_00004.jpg" gives
        // "frame_00004.qlp".
        const std::string projectFile = std::string(c.picture).substr(0, std::string(c.picture).size() - 3) + "qlp";
        if (c.projectFile) fixtures::WriteFile(MyFrames(projectFile), *c.projectFile);
        program::ProjectState& project = program::TheProjectState();
        // The numbers are set again for every case, so a change made by one case cannot hide in
        // the next. The next number is 11 in memory but 12 in the settings: if the failed opening
        // read the settings again, the check for 11 would fail.
        project.currentProjectNumber = 3;
        project.nextProjectNumber = 11;
        program::Settings().frameCounter = 42;
        ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 3));
        ASSERT_TRUE(platform::WriteSettingNumber("KVNextProject", 12));
        Open();
        const std::vector<std::string> listed = Listed();
        // The first page starts at row 0, so a name's place in the list is also its cell. Project
        // 3's own picture is listed too, which is why the cell is looked up and not assumed to be
        // 0.
        const int cell = static_cast<int>(std::find(listed.begin(), listed.end(), c.picture) - listed.begin());
        ASSERT_LT(cell, 6) << c.picture;

        headless::ExpectMessageBox(MessageAnswer::Ok);
        // The record of dialogs grows over the whole test, so each case checks for one more than
        // before and reads the last one.
        const std::size_t boxesBefore = headless::MessageBoxes().size();
        Click(CellMiddle[cell]);

        ASSERT_EQ(headless::MessageBoxes().size(), boxesBefore + 1) << c.picture;
        EXPECT_NE(headless::MessageBoxes().back().text.find(c.named), std::string::npos)
            << headless::MessageBoxes().back().text;
        EXPECT_EQ(project.currentProjectNumber, 3) << c.picture;
        EXPECT_EQ(project.nextProjectNumber, 11) << c.picture;
        EXPECT_EQ(program::Settings().frameCounter, 42) << c.picture;
        EXPECT_EQ(StoredCurrentProject(), 3) << c.picture;
        // The creation in the workspace is still the one made at the start, with its photo.
        EXPECT_EQ(model::TheComposition().photoFile, TestFolder() + "/photo.png") << c.picture;
        EXPECT_TRUE(headless::IsShown(browser)) << c.picture;
        EXPECT_FALSE(headless::IsShown(program::Windows().workspace)) << c.picture;
        // The page is whole again, without the marker.
        EXPECT_EQ(At(CellMiddle[cell]), PictureColour(9)) << c.picture;
        EXPECT_EQ(At(InMarker[cell]), ColourOf("view_projects_bg.png")) << c.picture;
        fs::remove(MyFrames(c.picture));
        // In the first case there is no such file; fs::remove then returns false and does not
        // throw.
        fs::remove(MyFrames(projectFile));
    }
}

TEST_F(ProjectBrowserTest, DeletingAskedAndConfirmedRemovesBothFilesAndListsAgain) {
    struct Case {
        const char* what;
        std::vector<int> projects;
        int deleted;       // the cell right-clicked
        int currentAfter;  // currentProjectNumber and "KVCurrentProject"
        int previewAfter;  // whose picture the main menu shows; -1: none
    };
    // Deleting 4 from {2, 4, 7} makes 2 current, in memory and in the settings, and the main menu
    // takes its picture. Deleting 7 leaves 4 as it was. When 4 is the only project, the number
    // stays 4 but the main menu's picture becomes empty.
    const Case cases[] = {
        {"the current project", {2, 4, 7}, 1, 2, 2},
        {"another project", {2, 4, 7}, 2, 4, 4},
        {"the last project", {4}, 0, 4, -1},
    };
    for (const Case& c : cases) {
        fs::remove_all(install + "MyFrames");
        for (int number : c.projects) WriteProject(number);
        program::ProjectState& project = program::TheProjectState();
        project.currentProjectNumber = 4;
        ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 4));
        // Sets the main menu's picture to project 4's by hand. The file is there because every
        // case includes number 4.
        project.projectPreview = imaging::Image::DecodeFile(MyFrames("frame_00004.jpg")).TakeValue();
        Open();

        // Each case lists its numbers in ascending order and has fewer than six, so the index into
        // `projects` is also the cell.
        const int number = c.projects[static_cast<std::size_t>(c.deleted)];
        const std::size_t boxesBefore = headless::MessageBoxes().size();
        bool markerShown = false;
        // The function runs while the question is open. That is the moment to look for the marker,
        // since after a Yes the page is drawn again from the new list. The captured locals are
        // still alive because Click returns only once the dialog is over.
        headless::ExpectMessageBox(MessageAnswer::Yes, [&] {
            markerShown = IsMarkerOver(Presented(InMarker[c.deleted]), "delete.png", ColourOf("view_projects_bg.png"));
        });
        Click(CellMiddle[c.deleted], headless::Button::Right);

        ASSERT_EQ(headless::MessageBoxes().size(), boxesBefore + 1) << c.what;
        const headless::DialogRecord box = headless::MessageBoxes().back();
        EXPECT_EQ(box.title, "Quillory Delete Project");
        EXPECT_EQ(box.text, "Click YES to delete the project. Click NO to keep the project.");
        EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
        // The question belongs to the main menu's window, although the browser is the screen in
        // use.
        EXPECT_EQ(box.owner, program::Windows().mainMenu);
        EXPECT_TRUE(markerShown) << c.what;

        EXPECT_FALSE(fs::exists(MyFrames(projects::ProjectFileName(number)))) << c.what;
        EXPECT_FALSE(fs::exists(MyFrames(projects::PictureFileName(number)))) << c.what;
        // Builds the expected list from the numbers that remain. Their project files must still
        // exist, so a deletion that takes a neighbour's file is caught.
        std::vector<std::string> left;
        for (int each : c.projects) {
            if (each == number) continue;
            left.push_back(projects::PictureFileName(each));
            EXPECT_TRUE(fs::exists(MyFrames(projects::ProjectFileName(each)))) << c.what << ", " << each;
        }
        EXPECT_EQ(Listed(), left) << c.what;
        // The remaining pictures move up: after 4 goes from {2, 4, 7}, picture 7 is in cell 1 and
        // cell 2 is background.
        for (int k = 0; k < 6; ++k) {
            const std::uint32_t expected = k < static_cast<int>(left.size())
                                               ? PictureColour(projects::ProjectNumberFromName(left[k]))
                                               : ColourOf("view_projects_bg.png");
            EXPECT_EQ(At(CellMiddle[k]), expected) << c.what << ", cell " << k;
        }
        EXPECT_EQ(project.currentProjectNumber, c.currentAfter) << c.what;
        EXPECT_EQ(StoredCurrentProject(), c.currentAfter) << c.what;
        if (c.previewAfter < 0) {
            EXPECT_TRUE(project.projectPreview.Empty()) << c.what;
        } else {
            ASSERT_FALSE(project.projectPreview.Empty()) << c.what;
            // The mask drops the alpha byte, which PictureColour does not contain.
            EXPECT_EQ(project.projectPreview.PixelAt(10, 10) & 0xFFFFFF, PictureColour(c.previewAfter)) << c.what;
        }
    }
}

TEST_F(ProjectBrowserTest, AnsweringNoTakesTheMarkerAwayAndKeepsEverything) {
    for (int number : {2, 4}) WriteProject(number);
    program::TheProjectState().currentProjectNumber = 4;
    Open();
    // Taken after Open and before the click, so that any difference comes from the right click and
    // its answer.
    const std::map<std::string, platform::Bytes> before = MyFramesFiles();

    bool markerShown = false;
    headless::ExpectMessageBox(MessageAnswer::No, [&] {
        markerShown = IsMarkerOver(Presented(InMarker[1]), "delete.png", ColourOf("view_projects_bg.png"));
    });
    Click(CellMiddle[1], headless::Button::Right);

    EXPECT_TRUE(markerShown);
    // The marker was on screen during the question, so background here shows that the page was
    // drawn again after the No.
    EXPECT_EQ(At(InMarker[1]), ColourOf("view_projects_bg.png"));
    EXPECT_EQ(At(CellMiddle[1]), PictureColour(4));
    EXPECT_EQ(MyFramesFiles(), before);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"frame_00002.jpg", "frame_00004.jpg"}));
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 4);
}

TEST_F(ProjectBrowserTest, ARightClickOffAPictureDoesNothing) {
    for (int number : {1, 2}) WriteProject(number);
    Open();
    const std::map<std::string, platform::Bytes> before = MyFramesFiles();
    // The buttons, the background, the gap between two columns, a column's right edge, and
    // a cell whose row does not exist.
    for (Point p :
         {NextClick, PreviousClick, BackClick, Point{400, 500}, Point{250, 200}, Point{242, 190}, CellMiddle[2]}) {
        // A right click on a button must not act as a left one: the browser is still shown after
        // the click on Back. The last point is cell 2, which has no row because just two projects
        // exist.
        Click(p, headless::Button::Right);
        EXPECT_TRUE(headless::MessageBoxes().empty()) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(headless::IsShown(browser));
    EXPECT_EQ(MyFramesFiles(), before);
    EXPECT_EQ(At(InMarker[0]), ColourOf("view_projects_bg.png"));
}

TEST_F(ProjectBrowserTest, FilesThatDoNotGoAreExplainedAndTheListShowsWhatIsLeft) {
    // A picture without its project file: the missing file is no failure.
    WritePicture("frame_00006.jpg", PictureColour(6));
    // A project file that cannot be deleted (a folder holding a file has its name).
    WritePicture("frame_00004.jpg", PictureColour(4));
    // Writing "inside" turns "frame_00004.qlp" into a folder with something in it, which an
    // ordinary file removal cannot delete.
    fixtures::WriteFile(MyFrames("frame_00004.qlp/inside"), ziptest::ToBytes("kept"));
    Open();

    headless::ExpectMessageBox(MessageAnswer::Yes);
    // Cell 1 is "frame_00006.jpg", second by name. The single box recorded is the question, so the
    // absent project file brought no second message.
    Click(CellMiddle[1], headless::Button::Right);
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"frame_00004.jpg"}));

    // Two answers are registered in the order the boxes appear: Yes to the question, then Ok to
    // the explanation. With the box from the first deletion that makes three, so index 2 is the
    // explanation.
    headless::ExpectMessageBox(MessageAnswer::Yes);
    headless::ExpectMessageBox(MessageAnswer::Ok);
    Click(CellMiddle[0], headless::Button::Right);
    ASSERT_EQ(headless::MessageBoxes().size(), 3u);
    EXPECT_NE(headless::MessageBoxes()[2].text.find("frame_00004.qlp"), std::string::npos)
        << headless::MessageBoxes()[2].text;
    EXPECT_TRUE(fs::exists(MyFrames("frame_00004.qlp")));
    // The picture goes even though its project file could not be deleted. The list is made from
    // pictures, so the project leaves it while "frame_00004.qlp" stays in the folder.
    EXPECT_FALSE(fs::exists(MyFrames("frame_00004.jpg")));
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(At(CellMiddle[0]), ColourOf("view_projects_bg.png"));
}

}  // namespace
