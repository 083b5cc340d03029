// Files and folders: replacing writes that never leave a half-written file or a temporary
// one behind, folder creation, content reads from regular files within a bound, and reads of
// what is not there.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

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

// A write of 64 KiB to `path` under a file size limit of 1 KiB, as on a full disk: it fails
// part-way, and the error names the file.
void ExpectFailsOnAFullDisk(Result<void> (*write)(const std::string&, const Bytes&), const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Result<void> written = write(path, Bytes(64 * 1024, 0x55));
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_NE(written.ErrorMessage().find(name), std::string::npos) << written.ErrorMessage();
}

TEST_F(FilesTest, AFailedReplacementLeavesTheOldFileWholeAndNoTemporaryFile) {
    ASSERT_TRUE(WriteFileReplacing(Path("project.qlp"), BytesOf("the user's work")));

    // A full disk: the file size limit makes the write itself fail part-way.
    ExpectFailsOnAFullDisk(WriteFileReplacing, Path("project.qlp"));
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

// A new file is written as it stands; one already there is replaced whole; a failed write
// leaves nothing under the name.
TEST_F(FilesTest, ANewFileIsWrittenOrReplacedAndAFailedOneLeavesNothing) {
    ASSERT_TRUE(WriteNewFile(Path("Frame 01.qy0"), BytesOf("thumbnail")));
    EXPECT_EQ(Contents(Path("Frame 01.qy0")), "thumbnail");
    ASSERT_TRUE(WriteNewFile(Path("Frame 01.qy0"), BytesOf("another thumbnail")));
    EXPECT_EQ(Contents(Path("Frame 01.qy0")), "another thumbnail");

    ExpectFailsOnAFullDisk(WriteNewFile, Path("Frame 02.qy0"));
    EXPECT_FALSE(WriteNewFile(Path("missing/Frame 03.qy0"), BytesOf("x")));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Frame 01.qy0"});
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

// Both ways of replacing a file: one call with the bytes, or a temporary file the writer
// fills itself and then commits.
using Writer = std::function<Result<void>(const std::string& path, const Bytes& bytes)>;

Result<void> CommittedWrite(const std::string& path, const Bytes& bytes) {
    std::string temporary = ReplacementPath(path);
    Result<void> written = WriteFileReplacing(temporary, bytes);
    if (!written) return written;
    return CommitReplacement(temporary, path);
}

const std::pair<const char*, Writer> Writers[] = {{"WriteFileReplacing", WriteFileReplacing},
                                                  {"CommitReplacement", CommittedWrite}};

TEST_F(FilesTest, ALinkAtTheOutputHasItsTargetReplacedAndStaysALink) {
    ASSERT_EQ(CreateFolder(Path("projects")), FolderCreation::Created);
    struct Case {
        const char* link;    // in the test folder
        const char* points;  // what the link holds
        const char* target;  // the file that gets the bytes, in the test folder
    };
    for (const auto& [writerName, write] : Writers) {
        for (Case c : {Case{"relative.jpg", "projects/real.jpg", "projects/real.jpg"},
                       Case{"absolute.jpg", "", "projects/absolute-target.jpg"},
                       Case{"dangling.jpg", "projects/not-yet.jpg", "projects/not-yet.jpg"},
                       Case{"chain.jpg", "relative.jpg", "projects/real.jpg"}}) {
            SCOPED_TRACE(std::string(writerName) + " " + c.link);
            const std::string points = c.points[0] != '\0' ? c.points : Path(c.target);
            unlink(Path(c.link).c_str());
            ASSERT_EQ(symlink(points.c_str(), Path(c.link).c_str()), 0);
            ASSERT_TRUE(write(Path(c.link), BytesOf(writerName)));
            struct stat status {};
            ASSERT_EQ(lstat(Path(c.link).c_str(), &status), 0);
            EXPECT_TRUE(S_ISLNK(status.st_mode));
            EXPECT_EQ(Contents(Path(c.target)), writerName);
        }
    }
    // Nothing was left beside the links or their targets.
    std::vector<std::string> entries = ListFolder(Path("projects")).value_or(std::vector<std::string>{});
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"absolute-target.jpg", "not-yet.jpg", "real.jpg"}));
    EXPECT_EQ(Entries().size(), 5u);  // the four links and the folder
}

// A device node of the test's own where the system allows making one (as root, so a fault
// here cannot replace the machine's own /dev/null), else the system's.
std::string DeviceNode(const std::string& path, const char* system, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : system;
}

TEST_F(FilesTest, DevicesAndPipesAreWrittenIntoAndFoldersRefusedNothingReplaced) {
    const std::string null = DeviceNode(Path("null"), "/dev/null", 3);
    const std::string full = DeviceNode(Path("full"), "/dev/full", 7);
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(CreateFolder(Path("folder")), FolderCreation::Created);
    ASSERT_EQ(symlink("folder", Path("link to folder").c_str()), 0);
    ASSERT_EQ(symlink("loop b", Path("loop a").c_str()), 0);
    ASSERT_EQ(symlink("loop a", Path("loop b").c_str()), 0);
    for (const auto& [writerName, write] : Writers) {
        SCOPED_TRACE(writerName);
        // A character device takes the bytes and stays what it was.
        EXPECT_TRUE(write(null, BytesOf("picture")));
        struct stat status {};
        ASSERT_EQ(lstat(null.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        // One that cannot take them says why.
        Result<void> refused = write(full, BytesOf("picture"));
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.ErrorMessage().find(full), std::string::npos) << refused.ErrorMessage();
        ASSERT_EQ(lstat(full.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));

        // A pipe with a reader gets the bytes; one without is refused at once.
        int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ASSERT_TRUE(write(Path("pipe"), BytesOf("through the pipe")));
        char received[64] = {};
        EXPECT_EQ(read(reader, received, sizeof received), 16);
        EXPECT_EQ(std::string(received), "through the pipe");
        close(reader);
        Result<void> unread = write(Path("pipe"), BytesOf("x"));
        ASSERT_FALSE(unread);
        EXPECT_NE(unread.ErrorMessage().find("nothing reads"), std::string::npos) << unread.ErrorMessage();
        ASSERT_EQ(lstat(Path("pipe").c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));

        for (const char* refused : {"folder", "link to folder", "loop a"}) {
            Result<void> written = write(Path(refused), BytesOf("x"));
            ASSERT_FALSE(written) << refused;
            EXPECT_NE(written.ErrorMessage().find(Path(refused)), std::string::npos) << written.ErrorMessage();
        }
        EXPECT_EQ(ListFolder(Path("folder")).value_or(std::vector<std::string>{"?"}).size(), 0u);
    }
    std::vector<std::string> entries = Entries();
    std::erase_if(entries, [](const std::string& name) { return name == "null" || name == "full"; });
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder", "link to folder", "loop a", "loop b", "pipe"}));
}

TEST_F(FilesTest, TemporaryFilesOfKilledWritersAreRemovedByTheNextWriteOfThatFile) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);  // a process that surely no longer runs
    const std::string ended = std::to_string(child);
    const std::string mine = std::to_string(getpid());
    for (const std::string& name : {".project.qlp." + ended + "-3.tmp", ".project.qlp." + mine + "-99.tmp",
                                    ".other.qlp." + ended + "-1.tmp", std::string(".project.qlp.notes.tmp")}) {
        ASSERT_TRUE(WriteFileReplacing(Path(name), BytesOf("left")));
    }
    ASSERT_TRUE(WriteFileReplacing(Path("project.qlp"), BytesOf("saved")));
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    // Only the dead writer's file of this name goes; a live one's, another file's and a name
    // of another shape stay.
    EXPECT_EQ(entries, (std::vector<std::string>{".other.qlp." + ended + "-1.tmp", ".project.qlp." + mine + "-99.tmp",
                                                 ".project.qlp.notes.tmp", "project.qlp"}));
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

TEST(ShownPath, DropsRepeatedAndTrailingSeparatorsAndDotPartsOnly) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"a//b/./c/", "a/b/c"},
        {"///work//6X4//Oak//frame.pak", "/work/6X4/Oak/frame.pak"},
        {"./pack.zip", "pack.zip"},
        {"a/../b", "a/../b"},
        {"/", "/"},
        {".", "."},
        {"./", "."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ShownPath(c.path), c.shown) << c.path;
}
