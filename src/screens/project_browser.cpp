#include "screens/project_browser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "imaging/parallel_bands.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/browser_state.h"
#include "program/install_folder.h"
#include "program/project_state.h"
#include "program/windows.h"
#include "projects/projects.h"
#include "screens/creation_history.h"
#include "ui/browser_cells.h"
#include "ui/screen.h"
#include "ui/skin.h"

namespace screens {

namespace {

using platform::Point;
using ui::BrowserCells;
using ui::CellsPerPage;
using ui::SkinButton;

// The limits of the list the design keeps: 10000 rows of 30 bytes, terminator included.
constexpr std::size_t MaxListed = 10000;
constexpr std::size_t MaxNameBytes = 29;

constexpr float MarkerOpacity = 0.65f;
constexpr std::string_view OpeningMarker = "loading.png";
constexpr std::string_view DeletionMarker = "delete.png";

constexpr const char* FailureCaption = "Quillory";
constexpr const char* DeleteCaption = "Quillory Delete Project";
constexpr const char* DeleteQuestion = "Click YES to delete the project. Click NO to keep the project.";

// Where each cell's picture is fitted and its marker drawn; a cell's hit range is the shared
// grid's (ui::BrowserCells).
struct PicturePlace {
    Point box;     // top-left corner of the 220 x 132 box the picture is fitted into
    Point marker;  // top-left corner of the marker, drawn at its own size
};
constexpr int BoxWidth = 220, BoxHeight = 132;
// A picture's long side: 192 across a wider picture, 122 down a taller one.
constexpr int FittedWidth = 192, FittedHeight = 122;

constexpr std::array<PicturePlace, CellsPerPage> Places = {{
    // clang-format off
    {{32, 122}, {32, 121}}, {{294, 122}, {294, 121}}, {{559, 122}, {559, 121}},
    {{32, 302}, {32, 302}}, {{294, 302}, {294, 302}}, {{559, 302}, {559, 302}},
    // clang-format on
}};

struct ProjectCell {
    std::string fileName;    // the picture's name; empty beyond the list
    imaging::Image picture;  // empty when absent: the cell ignores both clicks
};

struct BrowserPage {
    std::vector<std::string> list;  // the ProjectList
    int firstProject = 0;           // row shown in cell 0
    std::array<ProjectCell, CellsPerPage> cells;
    int markedCell = 0;  // 1 to 6 while the cell's deletion is asked; 0 = none
    bool listed = false;
};

BrowserPage& Page() {
    static BrowserPage page;
    return page;
}

std::string MyFramesPath(const std::string& fileName) { return program::InstallPath("MyFrames/" + fileName); }

// ----- The list and the page -----

bool IsListedPicture(const std::string& name) {
    constexpr std::string_view extension = ".jpg";
    if (name.empty() || name.front() == '.' || name.size() > MaxNameBytes || name.size() <= extension.size()) {
        return false;
    }
    return platform::EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

// The folder's own order means nothing on this system; name order shows projects by number.
std::vector<std::string> ReadProjectList() {
    std::vector<std::string> names =
        platform::ListFolder(program::InstallPath("MyFrames")).value_or(std::vector<std::string>{});
    std::erase_if(names, [](const std::string& name) { return !IsListedPicture(name); });
    std::sort(names.begin(), names.end(), platform::LessIgnoringAsciiCase);
    if (names.size() > MaxListed) names.resize(MaxListed);
    return names;
}

void ReleaseCells() {
    for (ProjectCell& cell : Page().cells) cell = ProjectCell();
}

// Names and pictures of rows firstProject to firstProject + 5. The old pictures go first, so
// two pages are never held at once; the new ones decode side by side.
void LoadPage() {
    BrowserPage& page = Page();
    ReleaseCells();
    for (int k = 0; k < CellsPerPage; ++k) {
        const std::size_t row = static_cast<std::size_t>(page.firstProject + k);
        if (row < page.list.size()) page.cells[static_cast<std::size_t>(k)].fileName = page.list[row];
    }
    struct DecodeJob {
        std::string path;
        imaging::Image picture;
    };
    imaging::InRowOrder<DecodeJob>(
        CellsPerPage, 0,
        [&](int k) {
            const std::string& name = page.cells[static_cast<std::size_t>(k)].fileName;
            return DecodeJob{name.empty() ? std::string() : MyFramesPath(name), {}};
        },
        [](DecodeJob& job) {
            if (job.path.empty()) return;
            platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(job.path);
            if (picture) job.picture = picture.TakeValue();
        },
        [&](int k, DecodeJob& job) { page.cells[static_cast<std::size_t>(k)].picture = std::move(job.picture); });
}

void FillPage() {
    LoadPage();
    ui::InvalidateScreen(ui::ScreenId::ProjectBrowser);
}

void MakeList() {
    BrowserPage& page = Page();
    page.list = ReadProjectList();
    page.firstProject = 0;
    page.markedCell = 0;
    page.listed = true;
    LoadPage();
}

// A screen shown without the main menu's listing (the first screen of a test run) lists at
// its first paint, so that it never shows a page of no listing at all.
void EnsureListed() {
    if (!Page().listed) MakeList();
}

// ----- Buttons -----

// Unlike the frame browser's, the new first row may equal the count: an empty last page.
void NextPage(const SkinButton&) {
    BrowserPage& page = Page();
    const int count = static_cast<int>(page.list.size());
    page.firstProject += CellsPerPage;
    if (page.firstProject > count) page.firstProject = std::max(count - CellsPerPage, 0);
    FillPage();
}

void PreviousPage(const SkinButton&) {
    BrowserPage& page = Page();
    page.firstProject = std::max(page.firstProject - CellsPerPage, 0);
    FillPage();
}

void GoBack(const SkinButton&) { ui::ShowScreen(ui::ScreenId::ProjectBrowser, ui::ScreenId::MainMenu); }

constexpr SkinButton Buttons[] = {
    // clang-format off
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 745, 582}, GoBack},
    {"view_projects_next.png", "view_projects_next_over.png", {464, 534}, {464, 534, 503, 570}, NextPage},
    {"view_projects_prev.png", "view_projects_prev_over.png", {264, 534}, {264, 534, 306, 570}, PreviousPage},
    // clang-format on
};

constexpr ui::ScreenLayout Layout = {ui::SkinGroup::ProjectBrowser, "view_projects_bg.png", Buttons,
                                     ui::PressSound::AfterDrawing};

// ----- Painting -----

// A wider picture is 192 wide, a taller one 122 high, the other side in proportion (cut toward
// zero); a square one is fitted as a wider one. Centred in the box, halves cut toward zero.
platform::Rect FittedRect(const imaging::Image& picture, Point box) {
    const double w = picture.Width(), h = picture.Height();
    int width = FittedWidth, height = FittedHeight;
    if (w >= h) {
        height = static_cast<int>(FittedWidth * h / w);
    } else {
        width = static_cast<int>(FittedHeight * w / h);
    }
    return {box.x + (BoxWidth - width) / 2, box.y + (BoxHeight - height) / 2, width, height};
}

void DrawMarker(imaging::Graphics& graphics, std::string_view marker, int cell) {
    const ui::SkinImage& image = ui::FindSkinImage(ui::SkinGroup::ProjectBrowser, marker);
    const Point at = Places[static_cast<std::size_t>(cell)].marker;
    graphics.DrawImageWithAlpha(image, {0, 0, image.Width(), image.Height()},
                                {at.x, at.y, image.Width(), image.Height()}, MarkerOpacity);
}

// Straight onto the window, so the marker shows while the project opens or the question waits.
void DrawMarkerOnWindow(platform::WindowId window, std::string_view marker, int cell) {
    ui::DrawOnWindow(window, [&](imaging::Graphics& graphics) { DrawMarker(graphics, marker, cell); });
}

void Paint(platform::WindowId window) {
    EnsureListed();
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    imaging::Graphics graphics(context);
    if (!ui::DrawScreen(graphics, Layout)) return;
    const BrowserPage& page = Page();
    for (int k = 0; k < CellsPerPage; ++k) {
        const imaging::Image& picture = page.cells[static_cast<std::size_t>(k)].picture;
        if (!picture.Empty()) graphics.DrawImage(picture, FittedRect(picture, Places[static_cast<std::size_t>(k)].box));
    }
    if (page.markedCell >= 1 && page.markedCell <= CellsPerPage) {
        DrawMarker(graphics, DeletionMarker, page.markedCell - 1);
    }
}

// ----- Opening and deleting -----

// The cell under the point when it shows a picture; an empty cell takes no click.
std::optional<int> CellWithPictureAt(Point point) {
    for (int k = 0; k < CellsPerPage; ++k) {
        if (!BrowserCells[static_cast<std::size_t>(k)].hitRect.Contains(point)) continue;
        if (Page().cells[static_cast<std::size_t>(k)].picture.Empty()) return std::nullopt;
        return k;
    }
    return std::nullopt;
}

// The picture's name with "qlp" for its extension ("frame_00007.jpg": "frame_00007.qlp").
std::string ProjectFileOf(const std::string& picture) { return picture.substr(0, picture.size() - 3) + "qlp"; }

// Only a name the program itself gives reopens: one that reads back as a number whose name it
// is. Any other would open under some number read from it and be saved over that project.
bool IsProjectFileName(const std::string& projectFile) {
    return projects::ProjectFileName(projects::ProjectNumberFromName(projectFile)) == projectFile;
}

void OpenCell(platform::WindowId window, int cell) {
    const std::string picture = Page().cells[static_cast<std::size_t>(cell)].fileName;
    const std::string projectFile = ProjectFileOf(picture);
    DrawMarkerOnWindow(window, OpeningMarker, cell);
    if (!IsProjectFileName(projectFile)) {
        std::string message = "\"";
        message += MyFramesPath(picture);
        message +=
            "\" is no project's picture, so there is no project to open: project pictures are named "
            "\"frame_\" and five digits, such as \"frame_00007.jpg\".";
        platform::ReportFailure(FailureCaption, message);
        ui::InvalidateScreen(ui::ScreenId::ProjectBrowser);
        return;
    }
    const projects::ProjectNumbers before = projects::CurrentProjectNumbers();
    const projects::LoadReport report = projects::OpenProject(projectFile);
    if (report.outcome != projects::LoadOutcome::Loaded) {
        // The opening took the project's number first; the creation in memory keeps its own.
        projects::RestoreProjectNumbers(before);
        // A file that is there but does not open has been explained by the loader already.
        if (report.outcome == projects::LoadOutcome::Missing) {
            platform::ReportFailure(
                FailureCaption, "The project of the picture \"" + picture + "\" cannot be opened. " + report.reason);
        }
        ui::InvalidateScreen(ui::ScreenId::ProjectBrowser);
        return;
    }
    // Opening a project leaves the page empty; the next visit lists again.
    ReleaseCells();
    program::ResetBrowserToGroups(program::TheBrowserState());
    StartHistoryAfresh();
    ui::ShowScreen(ui::ScreenId::ProjectBrowser, ui::ScreenId::Workspace);
}

// Both files, the project file first. A file that is not there is gone already; one that
// stays is named in the result.
std::vector<std::string> DeleteProjectFiles(const std::string& projectFile, const std::string& picture) {
    std::vector<std::string> failures;
    for (const std::string& name : {projectFile, picture}) {
        const std::string path = MyFramesPath(name);
        if (!platform::FileExists(path)) continue;
        platform::Result<void> deleted = platform::DeleteFile(path);
        if (!deleted) failures.push_back(deleted.ErrorMessage());
    }
    return failures;
}

// After the deletion: which picture the main menu shows, and, when the current project was
// the one deleted, the first listed project becomes the current one.
std::string PictureToShow(std::int32_t deletedNumber) {
    program::ProjectState& project = program::TheProjectState();
    if (deletedNumber != project.currentProjectNumber) return projects::PictureFileName(project.currentProjectNumber);
    const std::vector<std::string>& list = Page().list;
    if (list.empty()) return projects::PictureFileName(project.currentProjectNumber);
    project.currentProjectNumber = projects::ProjectNumberFromName(list.front());
    (void)platform::WriteSettingNumber("KVCurrentProject", project.currentProjectNumber);
    return list.front();
}

void DeleteProject(const std::string& projectFile, const std::string& picture) {
    const platform::MessageAnswer answer =
        platform::ShowMessageBox(program::Windows().mainMenu, DeleteQuestion, DeleteCaption,
                                 platform::MessageButtons::YesNo, platform::MessageIcon::None);
    Page().markedCell = 0;
    if (answer != platform::MessageAnswer::Yes) {
        ui::InvalidateScreen(ui::ScreenId::ProjectBrowser);
        return;
    }
    program::ProjectState& project = program::TheProjectState();
    project.projectPreview = imaging::Image();
    ReleaseCells();
    const std::vector<std::string> failures = DeleteProjectFiles(projectFile, picture);
    ListProjects();
    const std::string shown = PictureToShow(projects::ProjectNumberFromName(picture));
    platform::Result<imaging::Image> preview = imaging::Image::DecodeFile(MyFramesPath(shown));
    if (preview) project.projectPreview = preview.TakeValue();
    if (!failures.empty()) {
        std::string text = "The project could not be deleted completely; the browser lists what is left.";
        for (const std::string& failure : failures) text += "\n" + failure;
        platform::ReportFailure(DeleteCaption, text);
    }
}

// ----- Mouse -----

void Release(platform::WindowId window, Point point) {
    if (const SkinButton* button = ui::ButtonAt(Layout, point)) {
        if (button->action != nullptr) button->action(*button);
    } else if (std::optional<int> cell = CellWithPictureAt(point)) {
        OpenCell(window, *cell);
    }
    ui::RedrawButtons(window, Layout);
}

void RightPress(platform::WindowId window, Point point) {
    const std::optional<int> cell = CellWithPictureAt(point);
    if (!cell) return;
    const std::string picture = Page().cells[static_cast<std::size_t>(*cell)].fileName;
    Page().markedCell = *cell + 1;
    DrawMarkerOnWindow(window, DeletionMarker, *cell);
    DeleteProject(ProjectFileOf(picture), picture);
}

}  // namespace

void ListProjects() {
    MakeList();
    ui::InvalidateScreen(ui::ScreenId::ProjectBrowser);
}

std::span<const std::string> ListedProjects() { return Page().list; }

platform::Handling ProjectBrowserProcedure(const platform::Message& message) {
    switch (message.kind) {
    case platform::MessageKind::Paint: Paint(message.window); return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonDown:
        ui::PressButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonUp:
        Release(message.window, message.point);
        return platform::Handling::Handled;
    case platform::MessageKind::RightButtonDown:
        RightPress(message.window, message.point);
        return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

}  // namespace screens
