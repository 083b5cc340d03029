/*
 * Works out the workspace's low-resolution warning and paints it into its band. The text is
 * computed from the composition on each call, and both the drawing and the refresh go through the
 * same function. Drawing records the text it showed, and a refresh compares against that record,
 * so it touches the window only when the wording differs.
 */
#include "screens/resolution_notice.h"

#include <cmath>

#include "imaging/font.h"
#include "output/print_resolution.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/screen.h"
#include "ui/skin.h"

namespace screens {

namespace {

constexpr platform::Colour NoticeColour = platform::MakeColour(0x2D, 0x2D, 0x2D);  // the skin's charcoal
constexpr std::int32_t LargestCellHeight = 14;
constexpr std::int32_t SmallestCellHeight = 8;

// What the band shows now, so that a change that keeps the notice does not draw it again.
std::string& NoticeShown() {
    // Starts empty, so a refresh before the first drawing does nothing unless there is a notice to
    // show.
    static std::string shown;
    return shown;
}

// The program's notice face at a cell height.
imaging::Font NoticeFont(std::int32_t cellHeight) {
    imaging::LogFontA font = program::NoticeTextFont();
    font.lfHeight = cellHeight;
    font.lfWidth = 0;
    return imaging::Font::FromLogFont(font);
}

std::string InTwoLines(std::string text) {
    const std::size_t comma = text.find(", ");
    // Replaces both characters, so the second line does not start with a space that would shift
    // its centring.
    if (comma != std::string::npos) text.replace(comma, 2, ",\n");
    return text;
}

}  // namespace

std::string ResolutionNoticeText(const model::Composition& composition) {
    const std::optional<double> resolution = output::PhotoPixelsPerInch(composition);
    if (!resolution || *resolution >= output::SharpPrintPixelsPerInch) return std::string();
    // Rounded down so the number shown stays below the threshold: 149.8 reads as 149, not 150.
    const long shown = static_cast<long>(std::floor(*resolution));
    return "Photo: " + std::to_string(shown) + " ppi at this size, prints may look soft";
}

void DrawResolutionNotice(imaging::Graphics& graphics, const model::Composition& composition) {
    const std::string text = ResolutionNoticeText(composition);
    const platform::Rect band = ResolutionNoticeBand;
    // The background picture is drawn from the window's origin; the clip keeps it from painting
    // over the buttons and canvas.
    graphics.SetClip(band);
    graphics.DrawImageAt(ui::FindSkinImage(ui::SkinGroup::Workspace, "FramePhoto_bg.png"), {0, 0});
    if (!text.empty()) {
        graphics.SetTextHint(imaging::TextHint::AntiAlias);
        const std::string lines = InTwoLines(text);
        for (std::int32_t height = LargestCellHeight; height >= SmallestCellHeight; --height) {
            const imaging::Font font = NoticeFont(height);
            const platform::SizeF measured = graphics.MeasureString(lines, font);
            // The smallest height is drawn even when it does not fit, and the clip cuts off the
            // excess.
            if ((measured.width > band.width || measured.height > band.height) && height > SmallestCellHeight) {
                continue;
            }
            // Text 30 high starts at 546 + (48 - 30) / 2 = 555.
            const float top = band.y + (band.height - measured.height) / 2.0f;
            graphics.DrawString(lines, font, {float(band.x), top, float(band.width), measured.height},
                                {imaging::TextAlignment::Centre}, NoticeColour);
            break;
        }
    }
    graphics.ResetClip();
    NoticeShown() = text;
}

void RefreshResolutionNotice() {
    const platform::WindowId workspace = program::Windows().workspace;
    // The record stays unchanged here; the workspace's next paint draws the band and updates it.
    if (workspace == platform::NoWindow || !platform::IsWindowVisible(workspace)) return;
    const model::Composition& composition = model::TheComposition();
    if (ResolutionNoticeText(composition) == NoticeShown()) return;
    ui::DrawOnWindow(workspace, [&](imaging::Graphics& graphics) { DrawResolutionNotice(graphics, composition); });
}

}  // namespace screens
