// The settings store: a key file in the test's own $XDG_CONFIG_HOME, read afresh at every
// access; missing, mistyped and out-of-range values read as absent.
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"

namespace platform {
namespace {

class SettingsStoreTest : public headless::HeadlessTest {
protected:
    void WriteFile(const std::string& contents) {
        // g_file_set_contents does not create folders, so the path has to exist before the write.
        std::string folder = TestFolder() + "/config/quillory";
        g_mkdir_with_parents(folder.c_str(), 0700);
        // A failed ASSERT leaves just this helper: the test is marked as failed, but its body goes
        // on.
        ASSERT_TRUE(WriteFile(SettingsFilePath(), contents));
    }
    static bool WriteFile(const std::string& path, const std::string& contents) {
        // The length is passed explicitly, so contents with NUL bytes are written whole instead of
        // ending at the first one.
        return g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()), nullptr);
    }
    std::string FileContents(const std::string& path = SettingsFilePath()) {
        Result<Bytes> bytes = ReadWholeFile(path);
        // The marker tells a file that cannot be read from one that is empty.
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
    // The same variable held 60 a moment ago, so -12 proves that the second read stored its value.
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
    // A temporary file left over from the save would show up as a second entry.
    EXPECT_EQ(*entries, std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsStoreTest, MistypedOrOutOfRangeValuesReadAsAbsent) {
    // 259 characters is the longest text that reads back; 260 counts as absent.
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
    // The two limits of a 32-bit number are accepted and the values one beyond them are not. The
    // minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit
    // int. OtherGroup holds a valid 5 but sits outside the Quillory group.
    for (Case c : {Case{"Word", false, 0}, Case{"Trailing", false, 0}, Case{"Fraction", false, 0},
                   Case{"Empty", false, 0}, Case{"Max", true, 2147483647}, Case{"Min", true, -2147483647 - 1},
                   Case{"AboveMax", false, 0}, Case{"BelowMin", false, 0}, Case{"OtherGroup", false, 0}}) {
        // 42 appears nowhere in the file, so finding it afterwards shows that a refused read
        // stored nothing.
        std::int32_t number = 42;
        EXPECT_EQ(ReadSettingNumber(c.name, number), c.present) << c.name;
        EXPECT_EQ(number, c.present ? c.value : 42) << c.name;
    }
    std::string text = "kept";
    EXPECT_TRUE(ReadSettingText("Text259", text));
    EXPECT_EQ(text, long259);
    EXPECT_FALSE(ReadSettingText("Text260", text));
    // The refused read must not leave a shortened text behind, so the value from the read before
    // it is still there.
    EXPECT_EQ(text, long259);
}

TEST_F(SettingsStoreTest, ATextTooLongToReadBackIsRefused) {
    ASSERT_TRUE(WriteSettingText("PhotoPath", "/photos"));
    testing::internal::CaptureStderr();
    // 260 characters is one more than a read accepts, so the write is refused up front instead of
    // storing a value that would later seem absent.
    Result<void> written = WriteSettingText("PhotoPath", std::string(260, 'p'));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_NE(errors.find("PhotoPath"), std::string::npos);
    std::string text;
    // The refused write left the earlier value in the file.
    EXPECT_TRUE(ReadSettingText("PhotoPath", text));
    EXPECT_EQ(text, "/photos");
}

TEST_F(SettingsStoreTest, AFileWithNothingReadableReadsAsEmptyWithOneMessageAndIsKeptAsideByAWrite) {
    // The first line looks like a setting but stands before any group header, and the second is no
    // key file syntax at all.
    const std::string corrupted = "CompValue=60\n\x01\x02 this is no key file [";
    WriteFile(corrupted);
    testing::internal::CaptureStderr();
    std::int32_t number = 5;
    EXPECT_FALSE(ReadSettingNumber("CompValue", number));
    EXPECT_FALSE(ReadSettingNumber("GrowStep", number));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(number, 5);
    // Two reads of the same damaged file give one line together, not one each.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(SettingsFilePath()), std::string::npos);
    // Reading alone does not repair or move the file; the write further down does that.
    EXPECT_EQ(FileContents(), corrupted);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteSettingNumber("GrowStep", 2));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReadSettingNumber("GrowStep", number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(ReadSettingNumber("CompValue", number));  // outside any group: it never was a setting
    // The copy matches byte for byte, so whatever could not be read can still be recovered by
    // hand.
    EXPECT_EQ(FileContents(SettingsFilePath() + ".damaged"), corrupted);
}

TEST_F(SettingsStoreTest, AFileWithOneBadLineKeepsEveryValueThatCanBeRead) {
    // A NUL byte in a value: read, it would be cut there, and written back lose what the cut left.
    const std::string nul("HORZ_OFF=-1\r\0\0002", 15);
    // In the NUL case the explicit length of 15 counts the 11 visible characters, the carriage
    // return, two NUL bytes and the final 2; without it the string would end at the first NUL.
    for (const std::string& bad : {std::string("this line is no setting"), std::string("[unclosed group"),
                                   std::string("=no name"), std::string("\x01\x02"), nul}) {
        // PrintToString escapes control bytes, so a failure names the bad line legibly.
        SCOPED_TRACE(testing::PrintToString(bad));
        // Starts each round without the settings file and the .damaged copy of the round before.
        std::filesystem::remove_all(TestFolder() + "/config");
        // The bad line sits between two good settings, so PhotoPath shows that reading goes on
        // after it and stays in the same group, even after an unclosed group header.
        const std::string damaged = std::string("# kept\n[Quillory]\nCompValue=60\n") + bad +
                                    "\nPhotoPath=/home/ann/Photos\n[Elsewhere]\nGrowStep=9\n";
        WriteFile(damaged);
        testing::internal::CaptureStderr();
        std::int32_t number = 0;
        std::string text;
        EXPECT_TRUE(ReadSettingNumber("CompValue", number));
        EXPECT_EQ(number, 60);
        EXPECT_TRUE(ReadSettingText("PhotoPath", text));
        EXPECT_EQ(text, "/home/ann/Photos");
        // The value with the NUL byte is absent as a whole and not returned cut short; for the
        // other bad lines the name simply does not occur.
        EXPECT_FALSE(ReadSettingText("HORZ_OFF", text));
        ASSERT_TRUE(WriteSettingNumber("RotStep", 5));
        std::string errors = testing::internal::GetCapturedStderr();
        // Three reads and a write met the same damage, and still it is reported once.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;

        // The rewrite keeps every readable value, and the file as it was stays beside it.
        EXPECT_EQ(FileContents(SettingsFilePath() + ".damaged"), damaged);
        for (auto [name, value] : {std::pair{"CompValue", 60}, std::pair{"RotStep", 5}}) {
            EXPECT_TRUE(ReadSettingNumber(name, number)) << name;
            EXPECT_EQ(number, value) << name;
        }
        EXPECT_TRUE(ReadSettingText("PhotoPath", text));
        const std::string rewritten = FileContents();
        // Groups and comments that the program does not use itself must survive the rewrite too.
        EXPECT_NE(rewritten.find("[Elsewhere]\nGrowStep=9"), std::string::npos) << rewritten;
        EXPECT_NE(rewritten.find("# kept"), std::string::npos) << rewritten;

        // Sound now: the next write says nothing and leaves the kept copy alone.
        ASSERT_TRUE(WriteFile(SettingsFilePath() + ".damaged", "older copy"));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteSettingNumber("GrowStep", 4));
        // An empty capture shows that the rewritten file no longer counts as damaged. The text
        // planted as the older copy would be overwritten if it did.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(FileContents(SettingsFilePath() + ".damaged"), "older copy");
    }
}

TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkIsWrittenThroughToItsTarget) {
    const std::string target = TestFolder() + "/dotfiles/quillory.ini";
    std::filesystem::create_directories(TestFolder() + "/dotfiles");
    std::filesystem::create_directories(TestFolder() + "/config/quillory");
    ASSERT_TRUE(WriteFile(target, "[Quillory]\nCompValue=70\n"));
    // A relative link is resolved from the folder that holds it, so two steps up from
    // config/quillory lead to the test folder.
    std::filesystem::create_symlink("../../dotfiles/quillory.ini", SettingsFilePath());
    ASSERT_TRUE(WriteSettingNumber("GrowStep", 2));
    // Saving by renaming a new file onto this path would replace the link with a plain file and
    // cut it off from its target.
    EXPECT_TRUE(std::filesystem::is_symlink(SettingsFilePath()));
    std::int32_t number = 0;
    EXPECT_TRUE(ReadSettingNumber("CompValue", number));
    EXPECT_EQ(number, 70);
    EXPECT_NE(FileContents(target).find("GrowStep=2"), std::string::npos) << FileContents(target);
    // The save leaves no temporary file or copy in the target's folder either.
    EXPECT_EQ(ListFolder(TestFolder() + "/dotfiles").value_or(std::vector<std::string>{}),
              std::vector<std::string>{"quillory.ini"});
}

// A pipe in place of the file would hold the program at its start if it were opened.
TEST_F(SettingsStoreTest, SomethingOtherThanAFileInItsPlaceReadsAsEmptyAndIsNeverReplaced) {
    alarm(20);  // a read that waits on the pipe ends the test run instead of hanging it
    std::filesystem::create_directories(TestFolder() + "/config/quillory");
    // This pipe is the target for the link case. It lies outside the settings folder, so the
    // folder listing at the end still shows one entry.
    ASSERT_EQ(mkfifo((TestFolder() + "/pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        // A std::function is needed because the link case captures the test object to call
        // TestFolder, which a plain function pointer cannot hold.
        std::function<void(const std::string&)> make;
        // The type is read without following links, so the third case expects a symlink and not
        // the pipe behind it.
        std::filesystem::file_type stays;
    };
    const Case cases[] = {
        {"pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, std::filesystem::file_type::fifo},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory},
        {"link to a pipe",
         [&](const std::string& path) { std::filesystem::create_symlink(TestFolder() + "/pipe", path); },
         std::filesystem::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a pipe, a folder or a link; a link is removed
        // without touching its target. In the first round there is nothing to remove, which is no
        // error.
        std::filesystem::remove_all(SettingsFilePath());
        c.make(SettingsFilePath());
        testing::internal::CaptureStderr();
        std::int32_t number = 8;
        EXPECT_FALSE(ReadSettingNumber("CompValue", number));
        EXPECT_FALSE(ReadSettingNumber("GrowStep", number));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(number, 8);
        // Two reads give one line, but the next case must give its own line again although the
        // path is the same.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(SettingsFilePath()), std::string::npos) << errors;

        testing::internal::CaptureStderr();
        Result<void> written = WriteSettingNumber("CompValue", 60);
        errors = testing::internal::GetCapturedStderr();
        // The ASSERT must hold before ErrorMessage is asked for, as a successful result has no
        // error to show.
        ASSERT_FALSE(written);
        EXPECT_NE(written.ErrorMessage().find("not a file"), std::string::npos) << written.ErrorMessage();
        EXPECT_NE(errors.find(SettingsFilePath()), std::string::npos) << errors;
        EXPECT_EQ(std::filesystem::symlink_status(SettingsFilePath()).type(), c.stays);
        // A refused write leaves neither a temporary file nor a .damaged copy beside the obstacle.
        EXPECT_EQ(ListFolder(TestFolder() + "/config/quillory").value_or(std::vector<std::string>{}),
                  std::vector<std::string>{"settings.ini"});
    }
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
}

}  // namespace
}  // namespace platform
