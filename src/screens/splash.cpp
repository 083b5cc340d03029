#include "screens/splash.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "catalogue/frame_groups.h"
#include "imaging/font.h"
#include "imaging/graphics.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "screens/frame_browser.h"
#include "ui/skin.h"

namespace screens {

namespace {

constexpr std::uint32_t SplashMilliseconds = 4000;
constexpr std::uint32_t SplashOnScreenMilliseconds = 500;  // the longest wait for the display
constexpr const char* VersionLabel = "Version 6.24";
constexpr platform::RectF VersionLayout{680, 576, 120, 24};

// Indexed by the new "KVSplashScreen"; any value outside 1 to 9 shows the first row.
constexpr std::array<std::string_view, 10> SplashFiles = {
    "SplashScreen_6.jpg",  "SplashScreen_4.jpg",  "SplashScreen_2.jpg",  "SplashScreen.jpg",    "SplashScreen_8.jpg",
    "SplashScreen_10.jpg", "SplashScreen_12.jpg", "SplashScreen_14.jpg", "SplashScreen_16.jpg", "SplashScreen_18.jpg",
};

// No archive is open at start-up, so the picture can only be a loose file.
imaging::Image LoadSplashPicture(std::string_view name) {
    const std::string path = program::FindArtFile(std::string(name));
    if (path.empty()) {
        std::fprintf(stderr, "quillory: the splash picture GameArt/%.*s is missing\n", static_cast<int>(name.size()),
                     name.data());
        return imaging::Image();
    }
    platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(path);
    if (!picture) {
        std::fprintf(stderr, "quillory: the splash picture: %s\n", picture.ErrorMessage().c_str());
        return imaging::Image();
    }
    return picture.TakeValue();
}

void DrawSplash(imaging::Graphics& graphics) {
    const imaging::Image& picture = TheSplashState().picture;
    if (!picture.Empty()) graphics.DrawImageAt(picture, {0, 0});
    graphics.SetSmoothing(imaging::Smoothing::AntiAlias);
    graphics.SetTextHint(imaging::TextHint::AntiAlias);
    const imaging::Font font = imaging::Font::FromLogFont(program::DefaultTextFont());
    graphics.DrawString(VersionLabel, font, VersionLayout, {imaging::TextAlignment::Centre}, platform::ColourBlack);
}

void LoadWhileSplashShows() {
    SplashState& state = TheSplashState();
    state.loadingDone = true;
    if (state.whileShown) std::exchange(state.whileShown, nullptr)();
    ui::LoadSkin();
    catalogue::ListFrameGroups(std::string(catalogue::CatalogueFolder));
    PrepareFrameCaptions();
    catalogue::PrepareBusyCursor();
}

}  // namespace

SplashState& TheSplashState() {
    static SplashState state;
    return state;
}

bool SplashPhase() { return TheSplashState().splashPhase; }

std::string_view SplashFileFor(std::int32_t counter) {
    return counter >= 1 && counter <= 9 ? SplashFiles[static_cast<std::size_t>(counter)] : SplashFiles[0];
}

void PrepareSplash() {
    std::int32_t counter = 0;
    platform::ReadSettingNumber("KVSplashScreen", counter);
    counter = counter >= 9 ? 0 : counter + 1;
    // A failed write is reported on standard error; the splash shows all the same.
    (void)platform::WriteSettingNumber("KVSplashScreen", counter);
    TheSplashState().picture = LoadSplashPicture(SplashFileFor(counter));
}

void PaintSplash(platform::WindowId window) {
    {
        // Released before the loading starts, which puts the picture on screen during it.
        platform::DeviceContext context = platform::BeginPaint(window);
        if (context.Valid()) {
            imaging::Graphics graphics(context);
            DrawSplash(graphics);
        }
    }
    // A paint that the pump below delivers draws the picture again and nothing more: the
    // skin is loaded once and the phase ends once.
    SplashState& state = TheSplashState();
    if (state.loadingDone) return;
    state.loadingDone = true;
    // On screen before the loading, which would otherwise hold back a window shown for the
    // first time; a paint that this pump delivers draws the picture again and nothing more.
    platform::PumpMessagesUntilOnScreen(window, SplashOnScreenMilliseconds);
    LoadWhileSplashShows();
    platform::PumpMessagesFor(SplashMilliseconds);
    state.splashPhase = false;
    platform::InvalidateWindow(window, platform::Erase::Yes);
}

void SkipSplash() {
    SplashState& state = TheSplashState();
    if (!state.loadingDone) LoadWhileSplashShows();
    state.splashPhase = false;
}

}  // namespace screens
