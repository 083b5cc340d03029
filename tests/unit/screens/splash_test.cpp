// The splash on the headless backend with the virtual clock: the counter advanced, stored
// before its picture loads and naming the picture; the picture and the version label on screen
// while the skin loads and the frame groups are listed; four seconds in which clicks do
// nothing and a repaint only draws the splash again; then the main menu.
#include "screens/splash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "catalogue/frame_groups.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::Point;
using skintest::ColourOf;

const char* const SplashFiles[] = {
    "SplashScreen.jpg",    "SplashScreen_2.jpg",  "SplashScreen_4.jpg",  "SplashScreen_6.jpg",  "SplashScreen_8.jpg",
    "SplashScreen_10.jpg", "SplashScreen_12.jpg", "SplashScreen_14.jpg", "SplashScreen_16.jpg", "SplashScreen_18.jpg",
};
// Each picture in a light colour of its own, so that one pixel tells which is shown and the
// black label shows on it.
std::uint32_t SplashColour(const std::string& file) {
    const auto found = std::find(std::begin(SplashFiles), std::end(SplashFiles), file);
    return 0xE0C0A0u + 0x020301u * static_cast<std::uint32_t>(found - std::begin(SplashFiles));
}

constexpr Point InPicture{100, 100};
constexpr std::uint32_t StaleBackground = 0x203040;
constexpr platform::Rect VersionBox{680, 576, 120, 24};

class SplashTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        screens::TheSplashState() = {};
        art = install / "GameArt";
        skintest::WriteLooseSkin(install);
        // A skin loaded before the start in another background colour: the menu shows the
        // skin's own colour only when the splash loaded the skin again.
        fixtures::WriteFile(art / "main_bg.png", skintest::SolidPng(StaleBackground, 800, 600));
        ui::LoadSkin();
        fixtures::WriteFile(art / "main_bg.png", skintest::SkinPng("main_bg.png"));
        // Each picture is a PNG under its JPEG name, so that its pixels compare exactly: pictures
        // are decoded by their content.
        // Only the one the start-up tests show covers the window and the label's box.
        for (const std::string file : SplashFiles) {
            const bool full = file == "SplashScreen.jpg";
            fixtures::WriteFile(art / file, skintest::SolidPng(SplashColour(file), full ? 800 : 160, full ? 600 : 120));
        }
        cataloguetest::WriteTag(install, "Oak", 0x806040);
        ui::ForgetClickSound();
    }
    void TearDown() override {
        screens::TheSplashState() = {};
        CatalogueTest::TearDown();
    }

    // Start-up as far as the message loop: the windows, the main menu shown, the splash prepared.
    void Start() {
        program::Windows() = {};
        ui::ClassProcedures procedures;
        procedures.mainMenu = screens::MainMenuProcedure;
        procedures.options = screens::OptionsProcedure;
        ui::RegisterWindowClasses(procedures);
        ui::CreateScreenWindows();
        platform::ShowWindow(program::Windows().background);
        platform::ShowWindow(program::Windows().mainMenu);
        screens::PrepareSplash();
    }

    static std::uint32_t OnScreen(Point p) { return headless::PresentedPixel(program::Windows().background, p.x, p.y); }
    static std::optional<std::int32_t> StoredCounter() {
        std::int32_t value = 0;
        if (!platform::ReadSettingNumber("KVSplashScreen", value)) return std::nullopt;
        return value;
    }

    fs::path art;
};

TEST_F(SplashTest, TheCounterAdvancesIsStoredAndNamesThePicture) {
    struct Case {
        std::optional<std::int32_t> stored;  // nothing: never stored
        std::int32_t becomes;
        const char* file;
    };
    const Case cases[] = {
        {9, 0, "SplashScreen_6.jpg"},
        {0, 1, "SplashScreen_4.jpg"},
        {2, 3, "SplashScreen.jpg"},
        {std::nullopt, 1, "SplashScreen_4.jpg"},
        {1, 2, "SplashScreen_2.jpg"},
        {3, 4, "SplashScreen_8.jpg"},
        {8, 9, "SplashScreen_18.jpg"},
        {-3, -2, "SplashScreen_6.jpg"},
        {std::numeric_limits<std::int32_t>::max(), 0, "SplashScreen_6.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-999));
        std::error_code ignored;
        fs::remove(platform::SettingsFilePath(), ignored);
        if (c.stored) {
            ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", *c.stored).Ok());
        }
        screens::PrepareSplash();
        EXPECT_EQ(StoredCounter(), c.becomes);
        EXPECT_EQ(screens::SplashFileFor(c.becomes), c.file);
        ASSERT_FALSE(screens::TheSplashState().picture.Empty());
        EXPECT_EQ(screens::TheSplashState().picture.PixelAt(5, 5) & 0xFFFFFF, SplashColour(c.file));
    }
}

// The picture is a file the test holds a lease on, so the program's opening of it waits until
// the test has looked at the settings file: at that moment the new value must be in it already.
TEST_F(SplashTest, TheNewValueIsStoredBeforeThePictureLoads) {
    ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", 0).Ok());
    const fs::path picture = art / "SplashScreen_4.jpg";
    fixtures::WriteFile(picture, skintest::SolidPng(SplashColour("SplashScreen_4.jpg"), 160, 120));
    const std::string settingsFile = platform::SettingsFilePath();
    // The lease's break is announced with SIGIO, which would otherwise end the process.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &previous);
    const int held = open(picture.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(fcntl(held, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    std::string settingsWhileLoading;
    std::thread watcher([&] {
        // Another open of the file breaks the lease; the deadline only keeps a program that
        // never opens it from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fcntl(held, F_GETLEASE) == F_WRLCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::ifstream settings(settingsFile);
        settingsWhileLoading.assign(std::istreambuf_iterator<char>(settings), {});
        fcntl(held, F_SETLEASE, F_UNLCK);
    });
    screens::PrepareSplash();
    watcher.join();
    close(held);
    sigaction(SIGIO, &previous, nullptr);
    EXPECT_NE(settingsWhileLoading.find("KVSplashScreen=1\n"), std::string::npos) << settingsWhileLoading;
    ASSERT_FALSE(screens::TheSplashState().picture.Empty());
    EXPECT_EQ(screens::TheSplashState().picture.PixelAt(5, 5) & 0xFFFFFF, SplashColour("SplashScreen_4.jpg"));
}

TEST_F(SplashTest, ThePictureAndLabelShowWhileTheSkinLoadsAndTheMenuFollowsAfterFourSeconds) {
    headless::UseVirtualClock(true);
    ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", 2).Ok());
    Start();
    const std::uint32_t splash = SplashColour("SplashScreen.jpg");
    const std::uint32_t start = platform::Milliseconds();
    std::uint32_t shown = 0;
    int labelLeft = 800, labelRight = -1, darkOutside = 0;
    bool skinLoaded = false;
    int groups = -1;
    headless::ScheduleInput(3900, [&] {
        shown = OnScreen(InPicture);
        skinLoaded = (ui::FindSkinImage(ui::SkinGroup::MainMenu, "main_bg.png").PixelAt(5, 5) & 0xFFFFFF) ==
                     ColourOf("main_bg.png");
        groups = catalogue::FrameGroupList().count;
        for (int y = 560; y < 600; ++y) {
            for (int x = 600; x < 800; ++x) {
                const std::uint32_t rgb = OnScreen({x, y});
                if (((rgb >> 16) & 0xFF) > 0x60) continue;  // not part of the black text
                if (x < VersionBox.x || y < VersionBox.y) {
                    ++darkOutside;
                } else {
                    labelLeft = std::min(labelLeft, x);
                    labelRight = std::max(labelRight, x);
                }
            }
        }
    });
    headless::RunUntilIdle();

    EXPECT_EQ(shown, splash);
    EXPECT_TRUE(skinLoaded);
    EXPECT_EQ(groups, 1);
    // "Version 6.24" in black, centred in its box (on x = 740), and nowhere else.
    ASSERT_GT(labelRight, labelLeft);
    EXPECT_NEAR((labelLeft + labelRight) / 2.0, 740.0, 3.0);
    EXPECT_GT(labelRight - labelLeft, 40);
    EXPECT_EQ(darkOutside, 0);

    EXPECT_FALSE(screens::SplashPhase());
    EXPECT_GE(platform::Milliseconds() - start, 4000u);
    EXPECT_EQ(OnScreen(InPicture), ColourOf("main_bg.png"));
    EXPECT_EQ(OnScreen({508, 397}), ColourOf("options.png"));
}

TEST_F(SplashTest, AClickDuringTheSplashDrawsNothingAndActsOnNothing) {
    headless::UseVirtualClock(true);
    ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", 2).Ok());
    Start();
    const platform::WindowId menu = program::Windows().mainMenu;
    const Point options{600, 424}, exit{720, 560}, addFrames{600, 303}, preview{250, 330};
    std::uint32_t pressedShown = 0;
    headless::ScheduleInput(1000, [&] {
        for (Point p : {options, exit, addFrames, preview}) headless::Click(menu, p.x, p.y);
        headless::Press(menu, options.x, options.y);
    });
    headless::ScheduleInput(2000, [&] { pressedShown = OnScreen({508, 397}); });
    headless::RunUntilIdle();

    EXPECT_EQ(pressedShown, SplashColour("SplashScreen.jpg"));
    EXPECT_TRUE(headless::Sounds().empty());
    EXPECT_FALSE(headless::QuitCode().has_value());
    EXPECT_TRUE(headless::PagesOpened().empty());
    EXPECT_TRUE(headless::IsShown(menu));
    EXPECT_FALSE(headless::IsShown(program::Windows().options));
    // Afterwards the menu takes clicks.
    headless::Press(menu, options.x, options.y);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Sounds().size(), 1u);
}

// A skin file changed during the wait would show after it if the skin were loaded again; a
// second wait would make the splash last eight seconds.
TEST_F(SplashTest, ARepaintDuringTheWaitDrawsTheSplashAgainLoadsTheSkinOnceAndEndsThePhaseOnce) {
    headless::UseVirtualClock(true);
    ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", 2).Ok());
    Start();
    const platform::WindowId menu = program::Windows().mainMenu;
    const std::uint32_t start = platform::Milliseconds();
    std::uint32_t repainted = 0;
    headless::ScheduleInput(1000, [&] {
        fixtures::WriteFile(art / "main_bg.png", skintest::SolidPng(0x102030, 800, 600));
        platform::InvalidateWindow(menu, platform::Erase::Yes);
    });
    headless::ScheduleInput(2000, [&] { repainted = OnScreen(InPicture); });
    headless::RunUntilIdle();

    EXPECT_EQ(repainted, SplashColour("SplashScreen.jpg"));
    EXPECT_FALSE(screens::SplashPhase());
    const std::uint32_t waited = platform::Milliseconds() - start;
    EXPECT_GE(waited, 4000u);
    EXPECT_LT(waited, 8000u);
    EXPECT_EQ(OnScreen(InPicture), ColourOf("main_bg.png"));
}

TEST_F(SplashTest, AMissingPictureLeavesTheWindowBlackAndTheSplashRunsOn) {
    headless::UseVirtualClock(true);
    ASSERT_TRUE(platform::WriteSettingNumber("KVSplashScreen", 2).Ok());
    fs::remove(art / "SplashScreen.jpg");
    Start();
    EXPECT_TRUE(screens::TheSplashState().picture.Empty());
    std::uint32_t shown = 0xFFFFFF;
    headless::ScheduleInput(1000, [&] { shown = OnScreen(InPicture); });
    headless::RunUntilIdle();
    EXPECT_EQ(shown, 0x000000u);
    EXPECT_EQ(StoredCounter(), 3);
    EXPECT_EQ(OnScreen(InPicture), ColourOf("main_bg.png"));
}

}  // namespace
