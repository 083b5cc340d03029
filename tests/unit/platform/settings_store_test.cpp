// The settings store: a key file in the test's own $XDG_CONFIG_HOME, read afresh at every
// access; missing, mistyped and out-of-range values read as absent.
#include <glib.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"

namespace platform {
namespace {

class SettingsStoreTest : public headless::HeadlessTest {
protected:
    void WriteFile(const std::string& contents) {
        std::string folder = TestFolder() + "/config/quillory";
        g_mkdir_with_parents(folder.c_str(), 0700);
        ASSERT_TRUE(g_file_set_contents(SettingsFilePath().c_str(), contents.data(),
                                        static_cast<gssize>(contents.size()), nullptr));
    }
    std::string FileContents() {
        Result<Bytes> bytes = ReadWholeFile(SettingsFilePath());
        return bytes ? std::string(bytes.Value().begin(), bytes.Value().end()) : std::string("<missing>");
    }
};

TEST_F(SettingsStoreTest, WithoutAFileEverySettingIsAbsentAndValuesStayAsTheyWere) {
    EXPECT_EQ(SettingsFilePath(), TestFolder() + "/config/quillory/settings.ini");
    std::int32_t number = 7;
    std::string text = "kept";
    EXPECT_FALSE(ReadSettingNumber("CompValue", number));
    EXPECT_FALSE(ReadSettingText("PhotoPath", text));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(FileExists(SettingsFilePath()));  // reading creates nothing
}

TEST_F(SettingsStoreTest, AWrittenValueIsSeenByTheNextReadAndOthersAreKept) {
    ASSERT_TRUE(WriteSettingNumber("CompValue", 60));
    ASSERT_TRUE(WriteSettingText("PhotoPath", "/home/ann/Photos 2006"));
    ASSERT_TRUE(WriteSettingNumber("HORZ_OFF", -12));
    std::int32_t number = 0;
    std::string text;
    EXPECT_TRUE(ReadSettingNumber("CompValue", number));
    EXPECT_EQ(number, 60);
    EXPECT_TRUE(ReadSettingNumber("HORZ_OFF", number));
    EXPECT_EQ(number, -12);
    EXPECT_TRUE(ReadSettingText("PhotoPath", text));
    EXPECT_EQ(text, "/home/ann/Photos 2006");

    // Read afresh: a change made behind the program's back is seen.
    WriteFile("[Quillory]\nCompValue=100\n");
    EXPECT_TRUE(ReadSettingNumber("CompValue", number));
    EXPECT_EQ(number, 100);

    // The atomic save leaves nothing beside the file.
    std::optional<std::vector<std::string>> entries = ListFolder(TestFolder() + "/config/quillory");
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsStoreTest, MistypedOrOutOfRangeValuesReadAsAbsent) {
    const std::string long259(259, 'x');
    const std::string long260(260, 'x');
    WriteFile(
        "[Quillory]\n"
        "Word=abc\nTrailing=12abc\nFraction=3.5\nEmpty=\n"
        "Max=2147483647\nMin=-2147483648\nAboveMax=2147483648\nBelowMin=-2147483649\n"
        "Text259=" +
        long259 + "\nText260=" + long260 +
        "\n"
        "[Elsewhere]\nOtherGroup=5\n");
    struct Case {
        const char* name;
        bool present;
        std::int32_t value;
    };
    for (Case c : {Case{"Word", false, 0}, Case{"Trailing", false, 0}, Case{"Fraction", false, 0},
                   Case{"Empty", false, 0}, Case{"Max", true, 2147483647}, Case{"Min", true, -2147483647 - 1},
                   Case{"AboveMax", false, 0}, Case{"BelowMin", false, 0}, Case{"OtherGroup", false, 0}}) {
        std::int32_t number = 42;
        EXPECT_EQ(ReadSettingNumber(c.name, number), c.present) << c.name;
        EXPECT_EQ(number, c.present ? c.value : 42) << c.name;
    }
    std::string text = "kept";
    EXPECT_TRUE(ReadSettingText("Text259", text));
    EXPECT_EQ(text, long259);
    EXPECT_FALSE(ReadSettingText("Text260", text));
    EXPECT_EQ(text, long259);
}

TEST_F(SettingsStoreTest, ATextTooLongToReadBackIsRefused) {
    ASSERT_TRUE(WriteSettingText("PhotoPath", "/photos"));
    testing::internal::CaptureStderr();
    Result<void> written = WriteSettingText("PhotoPath", std::string(260, 'p'));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_NE(errors.find("PhotoPath"), std::string::npos);
    std::string text;
    EXPECT_TRUE(ReadSettingText("PhotoPath", text));
    EXPECT_EQ(text, "/photos");
}

TEST_F(SettingsStoreTest, ACorruptedFileReadsAsEmptyWithOneMessageAndIsReplacedOnlyByAWrite) {
    const std::string corrupted = "CompValue=60\n\x01\x02 this is no key file [";
    WriteFile(corrupted);
    testing::internal::CaptureStderr();
    std::int32_t number = 5;
    EXPECT_FALSE(ReadSettingNumber("CompValue", number));
    EXPECT_FALSE(ReadSettingNumber("GrowStep", number));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(number, 5);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(SettingsFilePath()), std::string::npos);
    EXPECT_EQ(FileContents(), corrupted);

    ASSERT_TRUE(WriteSettingNumber("GrowStep", 2));
    EXPECT_TRUE(ReadSettingNumber("GrowStep", number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(ReadSettingNumber("CompValue", number));  // nothing of the broken file survives
}

}  // namespace
}  // namespace platform
