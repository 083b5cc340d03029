// The install folder: which folder the program runs in, and the per-user mirror of an
// installed art tree that it runs in once installed.
#include "program/install_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/headless/headless_gtest.h"
#include "platform/services.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessTest;

// Makes the missing parent folders, then replaces the file's whole content. The temporary stream
// closes at the end of its statement, so the text is written when this returns. Opening follows a
// symbolic link: writing to a linked path changes the link's target.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every path under `root` with what it is: "f" a file, "d" a folder, "l" a link.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The link test comes first because is_directory follows links, so a link to a folder
        // would otherwise be listed as "d".
        const char* kind = entry.is_symlink() ? " l" : entry.is_directory() ? " d" : " f";
        // lexically_relative works on the text alone; fs::relative would resolve a link and give
        // its target's path. An installed pack is listed as "6X4/Oak/frame.pak f".
        entries.insert(entry.path().lexically_relative(root).string() + kind);
    }
    return entries;
}

class InstallFolderTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        prefix = fs::path(TestFolder()) / "usr";
        // bin/quillory and share/quillory lie under one prefix, so the art can be found from the
        // program's path. No program file is created here, only its path is passed on.
        installed = prefix / "share" / "quillory";
        Write(installed / "GameArt" / "qy_00.qy8", "skin");
        Write(installed / "6X4" / "Oak" / "frame.pak", "oak frames");
        Write(installed / "6X4" / "Oak" / "tag.bmp", "oak tag");
        Write(installed / "8X10" / "Oak" / "frame.pak", "oak frames, tall");
        user = fs::path(TestFolder()) / "data" / "quillory";
    }

    std::string Executable() const { return (prefix / "bin" / "quillory").string(); }
    program::MirrorRefresh Refresh() const { return program::RefreshArtMirror(installed.string(), user.string()); }

    fs::path prefix, installed, user;
};

TEST_F(InstallFolderTest, TheFolderIsTheSettingThenAnArtFolderBesideTheProgramThenTheUsersMirror) {
    // The paths are functions, called in the loop only after arrange has run. The cases share
    // folders and settings: the mirror made in the first is already there in the second, where art
    // beside the program must still win, and InstallPath comes last because it stays set.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<std::string()> executable;
        std::function<std::string()> expected;
    };
    const fs::path build = fs::path(TestFolder()) / "build" / "quillory";
    Write(build / "GameArt" / "qy_00.qy8", "skin");
    const Case cases[] = {
        {"an installed program runs in the user's mirror", [] {}, [&] { return Executable(); },
         [&] { return user.string() + "/"; }},
        {"a build tree runs where it lies", [] {}, [&] { return (build / "quillory").string(); },
         [&] { return build.string() + "/"; }},
        {"a folder without art and no installed art beside it is still the program's", [] {},
         [&] { return (fs::path(TestFolder()) / "elsewhere" / "quillory").string(); },
         [&] { return TestFolder() + "/elsewhere/"; }},
        {"InstallPath wins over everything",
         [] { ASSERT_TRUE(platform::WriteSettingText("InstallPath", "/srv/frames").Ok()); },
         [&] { return Executable(); }, [] { return std::string("/srv/frames/"); }},
    };
    const std::set<std::string> installedBefore = Tree(installed);
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(program::FindInstallFolder(c.executable()), c.expected()) << c.what;
    }
    EXPECT_EQ(Tree(installed), installedBefore) << "the installed tree is only read";
    EXPECT_TRUE(fs::is_symlink(user / "6X4" / "Oak" / "frame.pak"));
    EXPECT_EQ(fs::read_symlink(user / "6X4" / "Oak" / "frame.pak"), installed / "6X4" / "Oak" / "frame.pak");
    // symlink_status does not follow links; asking is_directory about the path itself would also
    // accept a link to the installed folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(user / "6X4" / "Oak"))) << "folders are real, for new files";
}

TEST_F(InstallFolderTest, InstalledIntoTheUsersOwnDataFolderItRunsThereWithoutAMirror) {
    // The data folder becomes prefix/share, so the user's folder and the installed tree are both
    // prefix/share/quillory, and a mirror would link files onto themselves.
    setenv("XDG_DATA_HOME", (prefix / "share").c_str(), 1);
    const std::set<std::string> before = Tree(installed);
    EXPECT_EQ(program::FindInstallFolder(Executable()), installed.string() + "/");
    EXPECT_EQ(Tree(installed), before) << "no links made in place of the files themselves";
}

// LeaveAsIs makes no mirror but uses one that exists. The call with the default argument makes it,
// so the same question answered with the installed folder before is answered with the user's
// folder after.
TEST_F(InstallFolderTest, LeftAsIsTheInstalledArtIsReadUntilTheMirrorIsMade) {
    EXPECT_EQ(program::FindInstallFolder(Executable(), program::ArtMirror::LeaveAsIs), installed.string() + "/");
    EXPECT_FALSE(fs::exists(user / "GameArt"));
    program::FindInstallFolder(Executable());
    EXPECT_EQ(program::FindInstallFolder(Executable(), program::ArtMirror::LeaveAsIs), user.string() + "/");
}

TEST_F(InstallFolderTest, RefreshFollowsTheInstalledArtAndLeavesTheUsersOwnFilesAlone) {
    struct Case {
        const char* what;
        std::function<void()> change;
        program::MirrorRefresh expected;
        std::set<std::string> present;  // relative to the user's folder
        std::set<std::string> absent;
    };
    // The cases run in order on the same folders, each on top of what the earlier ones changed.
    // The numbers are links made, links removed and indexes dropped by that one refresh. A
    // rewritten pack needs no new link, because it keeps its path and the old link still leads to
    // it.
    const Case cases[] = {
        {"nothing changed: the index the program built stays",
         [] {},
         {0, 0, 0, true},
         {"6X4/Oak/TAGS/a.qy0 f", "6X4/Oak/frame.pak l"},
         {}},
        {"a new installed group is linked",
         [&] { Write(installed / "6X4" / "Pine" / "frame.pak", "pine"); },
         {1, 0, 0, true},
         {"6X4/Pine/frame.pak l", "6X4/Pine d", "6X4/Oak/TAGS/a.qy0 f"},
         {}},
        {"a changed installed pack drops the index made from it",
         [&] { Write(installed / "6X4" / "Oak" / "frame.pak", "oak frames, a new edition"); },
         {0, 0, 1, true},
         {"6X4/Oak/frame.pak l"},
         {"6X4/Oak/TAGS d", "6X4/Oak/TAGS/a.qy0 f"}},
        {"a removed installed group goes with its index and folder",
         [&] {
             // The case before dropped this index, so it is written again. The refresh then
             // removes three links, frame.pak and tag.bmp in 6X4/Oak and frame.pak in 8X10/Oak,
             // but one index, as 8X10/Oak has none.
             Write(user / "6X4" / "Oak" / "TAGS" / "a.qy0", "thumbnail");
             fs::remove_all(installed / "6X4" / "Oak");
             fs::remove_all(installed / "8X10" / "Oak");
         },
         {0, 3, 1, true},
         {"6X4/Mine/frame.pak f", "6X4/Mine/TAGS/m.qy0 f", "GameArt/click.wav f", "MyFrames d"},
         {"6X4/Oak d", "8X10/Oak d"}},
        {"a user's own file where an installed file was stays, even once it is removed there",
         [&] { fs::remove(installed / "GameArt" / "click.wav"); },
         {0, 0, 0, true},
         {"GameArt/click.wav f"},
         {}},
    };
    // The state every case starts from: mirrored, an index built by the program, a group the
    // user added, and a file of the user's own where an installed one would be linked.
    Write(installed / "GameArt" / "click.wav", "installed click");
    const program::MirrorRefresh first = Refresh();
    // The four files from SetUp and click.wav; the folders made for them are not counted.
    EXPECT_EQ(first.linksMade, 5);
    EXPECT_TRUE(first.ok);
    Write(user / "6X4" / "Oak" / "TAGS" / "a.qy0", "thumbnail");
    Write(user / "6X4" / "Mine" / "frame.pak", "my frames");
    Write(user / "6X4" / "Mine" / "TAGS" / "m.qy0", "my thumbnail");
    fs::create_directories(user / "MyFrames");  // empty, and the user's
    // The link has to go first: Write would follow it and put the user's text into the installed
    // click.wav.
    fs::remove(user / "GameArt" / "click.wav");
    Write(user / "GameArt" / "click.wav", "my own click");

    const std::set<std::string> installedBefore = Tree(installed);
    for (const Case& c : cases) {
        c.change();
        // Taken between the change and the refresh, so that the case's own change is not blamed on
        // the refresh. Tree compares names and kinds, not contents.
        const std::set<std::string> expectedInstalled = Tree(installed);
        const program::MirrorRefresh refreshed = Refresh();
        EXPECT_EQ(refreshed.linksMade, c.expected.linksMade) << c.what;
        EXPECT_EQ(refreshed.linksRemoved, c.expected.linksRemoved) << c.what;
        EXPECT_EQ(refreshed.indexesDropped, c.expected.indexesDropped) << c.what;
        EXPECT_TRUE(refreshed.ok) << c.what;
        const std::set<std::string> mirrored = Tree(user);
        for (const std::string& entry : c.present) EXPECT_TRUE(mirrored.count(entry)) << c.what << ": " << entry;
        for (const std::string& entry : c.absent) EXPECT_FALSE(mirrored.count(entry)) << c.what << ": " << entry;
        EXPECT_EQ(Tree(installed), expectedInstalled) << c.what << ": the installed tree is only read";
        for (const std::string& entry : mirrored) {
            // Cuts off the two characters of the kind, such as " l", to get the path back. exists
            // follows links, so it is false for a link whose target is gone.
            const fs::path path = user / entry.substr(0, entry.size() - 2);
            if (fs::is_symlink(path)) {
                EXPECT_TRUE(fs::exists(path)) << c.what << ": dead link " << entry;
            }
        }
    }
    EXPECT_NE(Tree(installed), installedBefore);
    EXPECT_EQ(Refresh().linksMade, 0) << "a refresh after a refresh has nothing to do";
}

}  // namespace
