#include "screens/frame_browser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "catalogue/thumbnail_readahead.h"
#include "imaging/font.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "platform/services.h"
#include "platform/window.h"
#include "program/browser_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/creation_history.h"
#include "ui/browser_cells.h"
#include "ui/screen.h"
#include "ui/skin.h"

namespace screens {

namespace {

using platform::Point;
using ui::BrowserCell;
using ui::BrowserCells;
using ui::CellsPerPage;
using ui::SkinButton;

constexpr float HighlightOpacity = 0.65f;
// An opening has the thumbnails of the first page ready; those of later pages may follow.
static_assert(catalogue::FramesOnFirstPage == CellsPerPage);

// How many rows the current level's table holds.
int RowCount() {
    return program::TheBrowserState().browseLevel == program::BrowseLevel::GroupLevel
               ? catalogue::FrameGroupList().count
               : archive::EntryNameList().count;
}

void NextPage(const SkinButton&) {
    program::BrowserState& state = program::TheBrowserState();
    const int count = RowCount();
    state.firstShown += CellsPerPage;
    // The last page is always a full one when there are enough rows for it.
    if (state.firstShown + CellsPerPage > count) state.firstShown = count - CellsPerPage;
    if (state.firstShown < 0) state.firstShown = 0;
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
}

void PreviousPage(const SkinButton&) {
    program::BrowserState& state = program::TheBrowserState();
    state.firstShown -= CellsPerPage;
    if (state.firstShown < 0) state.firstShown = 0;
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
}

// Back leaves the frames for the groups first, wherever the browser was entered from.
void GoBack(const SkinButton&) {
    program::BrowserState& state = program::TheBrowserState();
    if (state.browseLevel == program::BrowseLevel::FrameLevel) {
        ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
        state.browseLevel = program::BrowseLevel::GroupLevel;
        state.firstShown = 0;
    } else if (state.enteredFromWorkspace) {
        ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::Workspace);
        state.enteredFromWorkspace = false;
        CloseFrameBrowserStep();
    } else {
        ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::MainMenu);
    }
}

constexpr SkinButton Buttons[] = {
    // clang-format off
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 745, 582}, GoBack},
    {"view_frames_prev.png", "view_frames_prev_over.png", {317, 456}, {317, 456, 360, 490}, PreviousPage},
    {"view_frames_next.png", "view_frames_next_over.png", {421, 456}, {421, 456, 460, 490}, NextPage},
    // clang-format on
};

constexpr ui::ScreenLayout Layout = {ui::SkinGroup::FrameBrowser, "view_frames_bg.png", Buttons,
                                     ui::PressSound::AfterDrawing};

// ----- Painting -----

void DrawGroups(imaging::Graphics& graphics) {
    const catalogue::FrameGroupTable& groups = catalogue::FrameGroupList();
    const int first = program::TheBrowserState().firstShown;
    for (int k = 0; k < CellsPerPage; ++k) {
        const int row = first + k;
        if (row < 0 || row >= groups.count) continue;
        graphics.DrawImageAt(groups.rows[static_cast<std::size_t>(row)].tag, BrowserCells[k].image);
    }
}

// While a page of groups is shown, the first page of each group's frames is read ahead from
// its index, so that the click on one of them waits for no decoding.
void ReadShownGroupsAhead() {
    const catalogue::FrameGroupTable& groups = catalogue::FrameGroupList();
    const int first = program::TheBrowserState().firstShown;
    std::vector<std::string> shown;
    for (int row = std::max(first, 0); row < std::min(first + CellsPerPage, groups.count); ++row) {
        shown.push_back(groups.rows[static_cast<std::size_t>(row)].name);
    }
    catalogue::ReadThumbnailsAhead(shown, CellsPerPage);
    catalogue::PrepareGroupOpening();
}

// The captions' font, made again only when the default text font has changed: making it
// takes longer than drawing a page's captions.
const imaging::Font& CaptionFont() {
    static imaging::LogFontA madeFrom;
    static imaging::Font font;
    const imaging::LogFontA& wanted = program::DefaultTextFont();
    if (!font.Valid() || std::memcmp(&wanted, &madeFrom, sizeof wanted) != 0) {
        font = imaging::Font::FromLogFont(wanted);
        madeFrom = wanted;
    }
    return font;
}

// The captions' drawing: smoothed, their text smoothed in grey, in the default text font.
const imaging::Font& SetUpCaptions(imaging::Graphics& graphics) {
    graphics.SetSmoothing(imaging::Smoothing::AntiAlias);
    graphics.SetTextHint(imaging::TextHint::AntiAlias);
    return CaptionFont();
}

void DrawFrames(imaging::Graphics& graphics) {
    const archive::EntryNameTable& names = archive::EntryNameList();
    const int first = program::TheBrowserState().firstShown;
    const imaging::Font& font = SetUpCaptions(graphics);
    for (int k = 0; k < CellsPerPage; ++k) {
        const int row = first + k;
        if (row < 0 || row >= names.count) continue;
        const imaging::Image& thumbnail = catalogue::FrameThumbnail(row);
        if (thumbnail.Empty()) continue;
        graphics.DrawImageAt(thumbnail, BrowserCells[k].image);
        graphics.DrawString(catalogue::FrameCaption(names.Row(row)), font, BrowserCells[k].caption,
                            {imaging::TextAlignment::Centre}, platform::ColourBlack);
    }
}

void Paint(platform::WindowId window) {
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    imaging::Graphics graphics(context);
    if (!ui::DrawScreen(graphics, Layout)) return;
    if (program::TheBrowserState().browseLevel == program::BrowseLevel::GroupLevel) {
        DrawGroups(graphics);
        ReadShownGroupsAhead();
    } else {
        DrawFrames(graphics);
    }
}

// ----- The notice while a group's index is built -----

constexpr const char* NoticeText = "Please wait while we create our rapid response frame index for this group.";
constexpr platform::RectF NoticeLayout{100, 70, 700, 32};
// Under the notice's text, centred as the text is (on x = 450), above the first row of cells.
constexpr platform::Rect ProgressFrame{300, 97, 300, 9};
constexpr platform::Colour ProgressEdge = platform::MakeColour(0x8C, 0x85, 0x7A);
constexpr platform::Colour ProgressTrack = platform::MakeColour(0xE6, 0xE0, 0xD4);
constexpr platform::Colour ProgressFill = platform::MakeColour(0x1F, 0x6F, 0x78);

void DrawProgress(imaging::Graphics& graphics, int done, int total) {
    const platform::Rect frame = ProgressFrame;
    const platform::Rect inside{frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2};
    graphics.FillRectangle(ProgressEdge, frame);
    graphics.FillRectangle(ProgressTrack, inside);
    const int filled = total > 0 ? static_cast<int>(static_cast<std::int64_t>(inside.width) * done / total) : 0;
    graphics.FillRectangle(ProgressFill, {inside.x, inside.y, filled, inside.height});
}

void DrawNotice(platform::WindowId window, int total) {
    ui::DrawOnWindow(window, [&](imaging::Graphics& graphics) {
        graphics.SetSmoothing(imaging::Smoothing::AntiAlias);
        graphics.SetTextHint(imaging::TextHint::AntiAlias);
        const imaging::Font font = imaging::Font::FromLogFont(program::NoticeTextFont());
        graphics.DrawString(NoticeText, font, NoticeLayout, {imaging::TextAlignment::Centre}, platform::ColourBlack);
        DrawProgress(graphics, 0, total);
    });
}

// ----- Choosing a cell -----

const ui::SkinImage& HighlightImage() { return ui::FindSkinImage(ui::SkinGroup::FrameBrowser, "loading.png"); }

platform::Rect HighlightArea(const BrowserCell& cell) {
    const ui::SkinImage& loading = HighlightImage();
    return {cell.highlight.x, cell.highlight.y, loading.Width(), loading.Height()};
}

void DrawHighlight(imaging::Graphics& graphics, const BrowserCell& cell) {
    const ui::SkinImage& loading = HighlightImage();
    graphics.DrawImageWithAlpha(loading, {0, 0, loading.Width(), loading.Height()}, HighlightArea(cell),
                                HighlightOpacity);
}

// The cell whose hit rectangle holds the point and whose row exists; -1 for none.
int CellAt(Point point) {
    for (int k = 0; k < CellsPerPage; ++k) {
        if (!BrowserCells[k].hitRect.Contains(point)) continue;
        return program::TheBrowserState().firstShown + k < RowCount() ? k : -1;
    }
    return -1;
}

void ChooseCell(platform::WindowId window, int k) {
    program::BrowserState& state = program::TheBrowserState();
    const int row = state.firstShown + k;
    if (state.browseLevel == program::BrowseLevel::GroupLevel) {
        const std::string& group = catalogue::FrameGroupList().rows[static_cast<std::size_t>(row)].name;
        model::TheComposition().groupName = group;
        catalogue::OpenFrameGroup(std::string(catalogue::CatalogueFolder), group, IndexNoticeOn(window));
        state.browseLevel = program::BrowseLevel::FrameLevel;
        state.firstShown = 0;
        ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
    } else {
        model::TheComposition().frameIndex = row;
        ApplyChosenFrame();
        ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::Workspace);
        CloseFrameBrowserStep();  // one undo step when the browser was entered from the workspace
    }
}

void Release(platform::WindowId window, Point point) {
    const int cell = ui::ButtonAt(Layout, point) == nullptr ? CellAt(point) : -1;
    if (cell < 0) {
        ui::ReleaseButton(window, Layout, point);
        return;
    }
    // The buttons drawn again, as every release draws them, and the cell's highlight, straight
    // onto the window and shown at once in one present, so the click shows while the group
    // opens or the frame loads.
    std::vector<platform::Rect> areas = ui::ButtonsAgainAreas(Layout);
    areas.push_back(HighlightArea(BrowserCells[cell]));
    ui::DrawOnWindowIn(window, areas, [&](imaging::Graphics& graphics) {
        ui::DrawButtonsAgain(graphics, Layout);
        DrawHighlight(graphics, BrowserCells[cell]);
    });
    ChooseCell(window, cell);
}

}  // namespace

catalogue::IndexBuildReport IndexNoticeOn(platform::WindowId window) {
    catalogue::IndexBuildReport report;
    report.started = [window](int total) { DrawNotice(window, total); };
    report.progress = [window](int done, int total) {
        ui::DrawOnWindowIn(window, {ProgressFrame},
                           [&](imaging::Graphics& graphics) { DrawProgress(graphics, done, total); });
    };
    return report;
}

platform::Handling FrameBrowserProcedure(const platform::Message& message) {
    switch (message.kind) {
    case platform::MessageKind::Paint: Paint(message.window); return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonDown:
        ui::PressButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonUp:
        Release(message.window, message.point);
        return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

void PrepareFrameCaptions() {
    // The letters, digits and marks of frame names; each character drawn once is kept ready.
    std::string characters;
    for (char c = ' '; c <= '~'; ++c) characters += c;
    imaging::Image scratch = imaging::Image::Blank(1000, 40);
    imaging::Graphics graphics(scratch);
    const imaging::Font& font = SetUpCaptions(graphics);
    graphics.DrawString(characters, font, {0, 0, 1000, 40}, {}, platform::ColourBlack);
}

void ApplyChosenFrame() {
    model::Composition& composition = model::TheComposition();
    const archive::EntryNameTable& names = archive::EntryNameList();
    if (composition.frameIndex < 0 || composition.frameIndex >= names.count) return;
    model::PlaceCanvas(composition);
    composition.frameName = names.Row(composition.frameIndex);
    // The shown format's canvas picture is made while the other art folders are decoded.
    catalogue::CanvasFrame canvas{.format = composition.printFormat, .image = {}};
    catalogue::FrameArt art =
        catalogue::FrameArtForStep(composition.groupName, composition.frameName, model::FrameLoadingOrder, &canvas);
    bool loaded = false;
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        imaging::Image& image = art[model::FormatRow(format).slot];
        if (image.Empty()) continue;
        model::SetFrameImage(composition, format, std::move(image),
                             format == canvas.format ? std::move(canvas.image) : imaging::Image());
        loaded = true;
    }
    if (loaded) platform::InvalidateWindow(program::Windows().canvas, platform::Erase::Yes);
    // The next frame button's frame, read while the person looks at this one.
    catalogue::ReadFrameArtAhead(composition.groupName, names.Row((composition.frameIndex + 1) % names.count),
                                 model::FrameSteppingOrder, canvas.format);
    program::ProgramSettings& settings = program::Settings();
    platform::ReadSettingNumber("FrameCount", settings.frameCounter);
    ++settings.frameCounter;
    (void)platform::WriteSettingNumber("FrameCount", settings.frameCounter);
}

}  // namespace screens
