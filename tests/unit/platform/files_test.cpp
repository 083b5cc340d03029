// Files and folders: replacing writes that never leave a half-written file or a temporary
// one behind, folder creation, content reads from regular files within a bound, and reads of
// what is not there.
#include "platform/files.h"

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/headless/headless_gtest.h"

namespace platform {
namespace {

class FilesTest : public headless::HeadlessTest {
protected:
    std::string Path(const std::string& name) const { return TestFolder() + "/" + name; }
    std::string Contents(const std::string& path) const {
        Result<Bytes> bytes = ReadWholeFile(path);
        return bytes ? std::string(bytes.Value().begin(), bytes.Value().end()) : std::string("<unreadable>");
    }
    std::vector<std::string> Entries() const { return ListFolder(TestFolder()).value_or(std::vector<std::string>{}); }
};

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(FilesTest, ReplacingWritesTheNewContentAndLeavesNothingElse) {
    ASSERT_TRUE(WriteFileReplacing(Path("frame_00001.qlp"), BytesOf("first")));
    ASSERT_TRUE(WriteFileReplacing(Path("frame_00001.qlp"), BytesOf("second, longer")));
    EXPECT_EQ(Contents(Path("frame_00001.qlp")), "second, longer");
    EXPECT_EQ(Entries(), std::vector<std::string>{"frame_00001.qlp"});
}

TEST_F(FilesTest, AFailedReplacementLeavesTheOldFileWholeAndNoTemporaryFile) {
    ASSERT_TRUE(WriteFileReplacing(Path("project.qlp"), BytesOf("the user's work")));

    // A full disk: the file size limit makes the write itself fail part-way.
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        Result<void> written = WriteFileReplacing(Path("project.qlp"), Bytes(64 * 1024, 0x55));
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(written);
        EXPECT_NE(written.ErrorMessage().find("project.qlp"), std::string::npos) << written.ErrorMessage();
    }
    EXPECT_EQ(Contents(Path("project.qlp")), "the user's work");

    // A folder in the way of the rename.
    ASSERT_EQ(CreateFolder(Path("in the way")), FolderCreation::Created);
    EXPECT_FALSE(WriteFileReplacing(Path("in the way"), BytesOf("x")));

    // A folder that is not there.
    EXPECT_FALSE(WriteFileReplacing(Path("missing/project.qlp"), BytesOf("x")));

    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"in the way", "project.qlp"}));
}

TEST_F(FilesTest, CommittedOrDiscardedReplacementsLeaveOnlyTheRealName) {
    std::string temporary = ReplacementPath(Path("picture.jpg"));
    ASSERT_TRUE(WriteFileReplacing(temporary, BytesOf("jpeg")));  // as an encoder would write it
    ASSERT_TRUE(CommitReplacement(temporary, Path("picture.jpg")));
    std::string another = ReplacementPath(Path("picture.jpg"));
    EXPECT_NE(another, temporary);
    ASSERT_TRUE(WriteFileReplacing(another, BytesOf("half")));
    DiscardReplacement(another);
    EXPECT_EQ(Contents(Path("picture.jpg")), "jpeg");
    EXPECT_EQ(Entries(), std::vector<std::string>{"picture.jpg"});
}

TEST_F(FilesTest, CreateFolderTellsWhetherItMadeTheFolder) {
    ASSERT_TRUE(WriteFileReplacing(Path("a file"), BytesOf("x")));
    EXPECT_EQ(CreateFolder(Path("MyFrames")), FolderCreation::Created);
    EXPECT_EQ(CreateFolder(Path("MyFrames")), FolderCreation::AlreadyExists);
    EXPECT_EQ(CreateFolder(Path("a file")), FolderCreation::Failed);
    EXPECT_EQ(CreateFolder(Path("no/such/parent")), FolderCreation::Failed);
}

TEST_F(FilesTest, WhatIsNotThereIsReportedAsSuch) {
    Result<Bytes> missing = ReadWholeFile(Path("missing.png"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.ErrorMessage().find("missing.png"), std::string::npos);
    EXPECT_FALSE(ListFolder(Path("missing")));
    EXPECT_FALSE(FileExists(Path("missing.png")));
    EXPECT_FALSE(FileSize(Path("missing.png")));
    EXPECT_FALSE(DeleteFile(Path("missing.png")));
    EXPECT_FALSE(CanOpenForReading(TestFolder()));  // a folder is no file to read
}

// Content is read from regular files alone and never beyond the caller's bound: a FIFO with
// no writer, a device that never ends, a folder and a file over the bound are refused at once
// with their reason (a blocking open or an endless read would hang this test instead).
TEST_F(FilesTest, ContentIsReadFromRegularFilesWithinTheirBoundOnly) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileReplacing(Path("ten"), BytesOf("0123456789")));
    struct Case {
        std::string path;
        std::uint64_t bound;
        const char* reason;  // nullptr: read whole
    } cases[] = {
        {Path("pipe"), 1024, "it is a pipe (FIFO), not a file"},
        {"/dev/zero", 1024, "it is a device, not a file"},
        {TestFolder(), 1024, "it is a folder, not a file"},
        {Path("ten"), 9, "it is 10 bytes long, more than the 9 bytes"},
        {Path("ten"), 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result<Bytes> bytes = ReadWholeFile(c.path, c.bound);
        ASSERT_EQ(bytes.Ok(), c.reason == nullptr) << bytes.ErrorMessage();
        if (c.reason == nullptr) {
            EXPECT_EQ(bytes.Value(), BytesOf("0123456789"));
            continue;
        }
        EXPECT_NE(bytes.ErrorMessage().find(c.reason), std::string::npos) << bytes.ErrorMessage();
        EXPECT_NE(bytes.ErrorMessage().find("\"" + c.path + "\""), std::string::npos) << bytes.ErrorMessage();
        if (c.path != Path("ten")) {  // no file to read at all
            EXPECT_FALSE(CanOpenForReading(c.path));
        }
    }
    // An opened file hands out no more than its bound, however much is asked for at once.
    Result<ContentFile> file = OpenContentFile(Path("ten"), 10);
    ASSERT_TRUE(file);
    std::uint8_t buffer[64];
    Result<std::size_t> got = file.Value().Read(buffer, sizeof buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(got.Value(), 10u);
    EXPECT_EQ(file.Value().Read(buffer, sizeof buffer).Value(), 0u);
}

TEST_F(FilesTest, TheExecutablePathIsThisProgram) {
    std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("unit_platform"), std::string::npos) << path;
    EXPECT_TRUE(CanOpenForReading(path));
}

}  // namespace
}  // namespace platform
