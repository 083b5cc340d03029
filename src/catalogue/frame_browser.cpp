/*
 * Runs the browser as one screen with two levels, groups and frames, which share the six-cell grid
 * and the page position firstShown. Painting and clicking both turn cell k into row firstShown +
 * k, so they agree on what a cell shows. Clicking a group fills the name and thumbnail tables and
 * switches level; clicking a frame stores its row in the composition, loads its art and shows the
 * workspace. The handlers change the shared state and invalidate the screen, and Paint then draws
 * from that state.
 */
#include "catalogue/frame_browser.h"

#include <string>

#include "app/screen.h"
#include "app/skin.h"
#include "archive/font.h"
#include "archive/graphics.h"
#include "archive/pack_archive.h"
#include "archive/program_settings.h"
#include "archive/program_windows.h"
#include "catalogue/browser_state.h"
#include "catalogue/frame_groups.h"
#include "catalogue/print_format.h"
#include "platform/services.h"
#include "workspace/composition.h"

namespace catalogue {

namespace {

using app::SkinButton;
using platform::Point;

constexpr float HighlightOpacity = 0.65f;

// How many rows the current level's table holds.
int RowCount() {
    return TheBrowserState().browseLevel == BrowseLevel::GroupLevel ? FrameGroupList().count
                                                                    : archive::EntryNameList().count;
}

void NextPage(const SkinButton&) {
    BrowserState& state = TheBrowserState();
    const int count = RowCount();
    // With 14 rows and firstShown 6, the step gives 12; as 12 + 6 exceeds 14 it is pulled back to
    // 8, showing rows 8 to 13. With 4 rows the pull-back gives -2, which the last check raises to
    // 0.
    state.firstShown += CellsPerPage;
    // The last page is always a full one when there are enough rows for it.
    if (state.firstShown + CellsPerPage > count) state.firstShown = count - CellsPerPage;
    if (state.firstShown < 0) state.firstShown = 0;
    app::InvalidateScreen(app::ScreenId::FrameBrowser);
}

void PreviousPage(const SkinButton&) {
    BrowserState& state = TheBrowserState();
    // Steps back from a pulled-back last page do not retrace the way forward: 14 rows go 0, 6, 8
    // with Next, then 2 and 0 with Previous.
    state.firstShown -= CellsPerPage;
    if (state.firstShown < 0) state.firstShown = 0;
    app::InvalidateScreen(app::ScreenId::FrameBrowser);
}

// Back leaves the frames for the groups first, wherever the browser was entered from.
void GoBack(const SkinButton&) {
    BrowserState& state = TheBrowserState();
    // Leaving the frames keeps enteredFromWorkspace as it is, so a second Back still knows which
    // screen to return to.
    if (state.browseLevel == BrowseLevel::FrameLevel) {
        app::InvalidateScreen(app::ScreenId::FrameBrowser);
        state.browseLevel = BrowseLevel::GroupLevel;
        state.firstShown = 0;
    } else if (state.enteredFromWorkspace) {
        app::ShowScreen(app::ScreenId::FrameBrowser, app::ScreenId::Workspace);
        // Cleared once used, or a later visit from the main menu would lead back to the workspace.
        state.enteredFromWorkspace = false;
    } else {
        app::ShowScreen(app::ScreenId::FrameBrowser, app::ScreenId::MainMenu);
    }
}

constexpr SkinButton Buttons[] = {
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 745, 582}, GoBack},
    {"view_frames_prev.png", "view_frames_prev_over.png", {317, 456}, {317, 456, 360, 490}, PreviousPage},
    {"view_frames_next.png", "view_frames_next_over.png", {421, 456}, {421, 456, 460, 490}, NextPage},
};

constexpr app::ScreenLayout Layout = {app::SkinGroup::FrameBrowser, "view_frames_bg.png", Buttons,
                                      app::PressSound::AfterDrawing};

// ----- Painting -----

void DrawGroups(archive::Graphics& graphics) {
    const FrameGroupTable& groups = FrameGroupList();
    const int first = TheBrowserState().firstShown;
    for (int k = 0; k < CellsPerPage; ++k) {
        const int row = first + k;
        if (row < 0 || row >= groups.count) continue;
        graphics.DrawImageAt(groups.rows[static_cast<std::size_t>(row)].tag, BrowserCells[k].image);
    }
}

void DrawFrames(archive::Graphics& graphics) {
    const archive::EntryNameTable& names = archive::EntryNameList();
    // This call waits until all the open group's thumbnails are decoded and moved into the table,
    // not just those of the page being drawn.
    const FrameThumbnailTable& thumbnails = FrameThumbnails();
    const int first = TheBrowserState().firstShown;
    graphics.SetSmoothing(archive::Smoothing::AntiAlias);
    graphics.SetTextHint(archive::TextHint::AntiAlias);
    const archive::Font font = archive::Font::FromLogFont(archive::DefaultTextFont());
    for (int k = 0; k < CellsPerPage; ++k) {
        const int row = first + k;
        if (row < 0 || row >= names.count) continue;
        const archive::Image& thumbnail = thumbnails.rows[static_cast<std::size_t>(row)];
        // A frame without a thumbnail leaves its cell blank, caption included, yet ChooseCell does
        // not test for this and the cell can still be picked.
        if (thumbnail.Empty()) continue;
        graphics.DrawImageAt(thumbnail, BrowserCells[k].image);
        graphics.DrawString(FrameCaption(names.Row(row)), font, BrowserCells[k].caption,
                            {archive::TextAlignment::Centre}, platform::ColourBlack);
    }
}

void Paint(platform::WindowId window) {
    platform::DeviceContext context = platform::BeginPaint(window);
    if (!context.Valid()) return;
    archive::Graphics graphics(context);
    // The background has to go down before the cells, which it would otherwise cover.
    if (!app::DrawScreen(graphics, Layout)) return;
    if (TheBrowserState().browseLevel == BrowseLevel::GroupLevel) {
        DrawGroups(graphics);
    } else {
        DrawFrames(graphics);
    }
}

// ----- Choosing a cell -----

// Straight onto the window, so the click shows while the group opens or the frame loads.
void DrawHighlight(platform::WindowId window, const BrowserCell& cell) {
    const app::SkinImage& loading = app::FindSkinImage(app::SkinGroup::FrameBrowser, "loading.png");
    platform::DeviceContext context = platform::GetWindowContext(window);
    if (!context.Valid()) return;
    archive::Graphics graphics(context);
    graphics.DrawImageWithAlpha(loading, {0, 0, loading.Width(), loading.Height()},
                                {cell.highlight.x, cell.highlight.y, loading.Width(), loading.Height()},
                                HighlightOpacity);
}

void ChooseCell(platform::WindowId window, Point point) {
    BrowserState& state = TheBrowserState();
    for (int k = 0; k < CellsPerPage; ++k) {
        if (!BrowserCells[k].hitRect.Contains(point)) continue;
        const int row = state.firstShown + k;
        // Empty cells of a short page do nothing: with 4 rows, cell 4 gives row 4 and returns
        // before any highlight is drawn.
        if (row >= RowCount()) return;
        // Drawn before either branch because both do their loading on this thread, and opening a
        // group may build its whole index before it returns.
        DrawHighlight(window, BrowserCells[k]);
        if (state.browseLevel == BrowseLevel::GroupLevel) {
            OpenFrameGroup(std::string(CatalogueFolder), FrameGroupList().rows[static_cast<std::size_t>(row)].name);
            // The level changes only after the group is open, when the name table is that of the
            // new group. firstShown counted groups until now, so it restarts at 0.
            state.browseLevel = BrowseLevel::FrameLevel;
            state.firstShown = 0;
            app::InvalidateScreen(app::ScreenId::FrameBrowser);
        } else {
            // The index counts through the whole frame list, not the page: firstShown 6 and cell 2
            // give 8. It must be set before ApplyChosenFrame, which reads it.
            workspace::TheComposition().frameIndex = row;
            ApplyChosenFrame();
            app::ShowScreen(app::ScreenId::FrameBrowser, app::ScreenId::Workspace);
        }
        return;
    }
}

void Release(platform::WindowId window, Point point) {
    // A release over a button never also picks a cell. Cells keep no record of the press, so a
    // release inside one counts wherever the button went down.
    const bool onButton = app::ButtonAt(Layout, point) != nullptr;
    app::ReleaseButton(window, Layout, point);
    if (!onButton) ChooseCell(window, point);
}

}  // namespace

platform::Handling FrameBrowserProcedure(const platform::Message& message) {
    switch (message.kind) {
    case platform::MessageKind::Paint: Paint(message.window); return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonDown:
        app::PressButton(message.window, Layout, message.point);
        return platform::Handling::Handled;
    case platform::MessageKind::LeftButtonUp: Release(message.window, message.point); return platform::Handling::Handled;
    default: return platform::Handling::Default;
    }
}

void ApplyChosenFrame() {
    workspace::Composition& composition = workspace::TheComposition();
    const archive::EntryNameTable& names = archive::EntryNameList();
    // The index may not fit the list now loaded; then nothing is changed, neither canvas nor
    // counter.
    if (composition.frameIndex < 0 || composition.frameIndex >= names.count) return;
    workspace::PlaceCanvas(composition);
    // Each pass opens the group's pack in that format's art folder and closes it again, so no pack
    // stays open between formats.
    for (PrintFormat format : FrameLoadingOrder) {
        composition.frameName = names.Row(composition.frameIndex);
        archive::Image art =
            LoadFrameImage(std::string(FormatRow(format).artFolder), composition.groupName, composition.frameName);
        if (art.Empty()) continue;
        workspace::SetFrameImage(composition, format, std::move(art));
        platform::InvalidateWindow(archive::Windows().canvas, platform::Erase::Yes);
    }
    archive::ProgramSettings& settings = archive::Settings();
    // The stored number is read again first, so counting goes on from the setting rather than from
    // the copy in memory. This point is reached even when no format's art loaded.
    platform::ReadSettingNumber("FrameCount", settings.frameCounter);
    ++settings.frameCounter;
    (void)platform::WriteSettingNumber("FrameCount", settings.frameCounter);
}

}  // namespace catalogue
