// quillory-pack install, and the tool's own options, run as a separate program from the
// output folder. The packs go into an install folder of the test's own ("InstallPath").
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "support/sandbox.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ziptest::Bytes;

// Runs the pack tool's install command, and the version, help and wrong-option answers of both
// tools, through the shell, and judges them by exit status, captured output and the files left
// behind. A test builds a pack with FolderPack or ZipPack, hands its path to Pack, and then looks
// at the install folder. The fixture's settings file points the tool at that folder, so it is
// written before the first run. Runs share one pair of capture files in the sandbox root, which
// lies outside the install folder and so stays out of the Tree comparisons.
constexpr const char* ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};

// The outcome of one run. A status of -1 means that the shell did not exit normally, so it matches
// none of the expected codes 0, 1 and 2.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Leaves a clear rectangle in a 100 by 40 picture. The comparisons are strict, so x runs from 21
// to 79 and y from 11 to 29, which is 59 by 19 pixels.
std::uint32_t FrameColour(int x, int y) {
    const bool opening = x > 20 && x < 80 && y > 10 && y < 30;
    return opening ? 0x00000000u : fixtures::PatternColour(x, y);
}

// A path that cannot be opened gives an empty string, the same as an empty file, so a test that
// needs the file has to compare with known content or ask whether it exists.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every path below `root`, for telling that a refused pack changed nothing.
std::set<std::string> Tree(const fs::path& root) {
    // Only names are gathered, relative to the root, so two sets are equal when nothing was added,
    // removed or renamed. A file rewritten in place does not show.
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.insert(entry.path().lexically_relative(root).string());
    }
    return entries;
}

class PackInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = sandbox.Root() / "install";
        fs::create_directories(install / "GameArt");
        for (const char* art : ArtFolders) fs::create_directories(install / art);
        fs::create_directories(sandbox.Root() / "config" / "quillory");
        std::ofstream(sandbox.SettingsFile()) << "[Quillory]\nInstallPath=" << install.string() << "\n";
    }

    // Single quotes keep the shell from touching spaces, dollar signs and the like. Nothing is
    // escaped, so the text itself must hold no single quote.
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }

    // Builds one shell line, such as 'DIR/quillory-pack' 'install' 'PACK' > 'ROOT/tool.out' 2>
    // 'ROOT/tool.err', runs it to its end and reads both files back. The next run overwrites those
    // files, so the result carries copies of their text.
    ToolRun Tool(const std::string& program, const std::vector<std::string>& arguments) {
        const std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/" + program;
        EXPECT_TRUE(fs::exists(tool)) << "build the " << program << " target first";
        std::string command = Quote(tool);
        for (const std::string& argument : arguments) command.append(" ").append(Quote(argument));
        const fs::path out = sandbox.Root() / "tool.out";
        const fs::path err = sandbox.Root() / "tool.err";
        command.append(" > ").append(Quote(out.string())).append(" 2> ").append(Quote(err.string()));
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }
    ToolRun Pack(const std::vector<std::string>& arguments) { return Tool("quillory-pack", arguments); }

    // A pack archive holding the named frames, each a picture with a transparent opening.
    static Bytes FramePak(const std::vector<std::string>& frames, bool opaque = false) {
        // All entries get the same bytes, so frames differ by name alone. The opaque picture is
        // encoded without FrameColour and has no opening, which the check must refuse.
        const Bytes picture = opaque ? fixtures::EncodeWithPixbuf(50, 50, "png", true)
                                     : fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
        ziptest::ZipArchive zip;
        for (const std::string& frame : frames) zip.entries.push_back({.name = frame, .data = picture});
        return ziptest::BuildZip(zip);
    }

    // A frame pack as a folder: the group in all four art folders with its tag picture.
    fs::path FolderPack(const std::string& name, const std::string& group,
                        const std::vector<std::string>& frames = {"oak.png", "Elm.png"}) {
        const fs::path root = sandbox.Root() / name;
        for (const char* art : ArtFolders) WriteFile(root / art / group / "frame.pak", FramePak(frames));
        WriteFile(root / "6X4" / group / "tag.bmp", fixtures::EncodeWithPixbuf(20, 10, "bmp", false));
        return root;
    }

    // The same layout as a ZIP file, with any further entries.
    fs::path ZipPack(const std::string& name, const std::string& group, std::vector<ziptest::ZipEntry> extra = {}) {
        ziptest::ZipArchive zip;
        for (const char* art : ArtFolders) {
            zip.entries.push_back(
                {.name = std::string(art) + "/" + group + "/frame.pak", .data = FramePak({"oak.png", "Elm.png"})});
        }
        zip.entries.push_back(
            {.name = "6X4/" + group + "/tag.bmp", .data = fixtures::EncodeWithPixbuf(20, 10, "bmp", false)});
        for (ziptest::ZipEntry& entry : extra) zip.entries.push_back(std::move(entry));
        const fs::path path = sandbox.Root() / name;
        WriteFile(path, ziptest::BuildZip(zip));
        return path;
    }

    testsupport::Sandbox sandbox;
    fs::path install;
};

TEST_F(PackInstallTest, OptionsAnswerInTheUsualForm) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        int status;
        std::string outStart;  // what standard output begins with
        std::string err;       // what standard error holds ("": nothing)
    } cases[] = {
        {"quillory-pack", {"--version"}, 0, std::string("quillory-pack ") + QUILLORY_VERSION + "\n", ""},
        {"quillory-pack", {"--help"}, 0, "usage: quillory-pack COMMAND", ""},
        {"quillory-pack", {"--frobnicate"}, 2, "", "quillory-pack: unknown option --frobnicate\nusage:"},
        {"quillory-pack", {"install", "--help"}, 0, "usage: quillory-pack install [--replace] PACK...\n", ""},
        {"quillory-pack", {"install"}, 2, "", "usage: quillory-pack install [--replace] PACK..."},
        {"quillory-pack", {"install", "--force", "x"}, 2, "", "quillory-pack: unknown option --force\n"},
        {"quillory-render", {"--version"}, 0, std::string("quillory-render ") + QUILLORY_VERSION + "\n", ""},
        {"quillory-render", {"--help"}, 0, "usage: quillory-render [--install-folder DIR]", ""},
        {"quillory-render", {"--frobnicate"}, 2, "", "quillory-render: unknown option --frobnicate\nusage:"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.program, c.arguments);
        const std::string what = std::string(c.program) + " " + c.arguments[0];
        EXPECT_EQ(run.status, c.status) << what;
        // Compares only the beginning; substr clips by itself when the output is shorter. An empty
        // expectation would match anything here, so the next step asks for empty output in that
        // case.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << what;
        if (c.outStart.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
        }
    }
}

TEST_F(PackInstallTest, AFolderOrZipPackLandsInTheArtFoldersWithItsIndexBuilt) {
    for (const fs::path& pack : {FolderPack("oak-pack", "Oak"), ZipPack("pine-pack.zip", "Pine")}) {
        const ToolRun run = Pack({"install", pack.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("installed the frame group"), std::string::npos) << run.out;
    }
    for (const char* group : {"Oak", "Pine"}) {
        for (const char* art : ArtFolders) EXPECT_TRUE(fs::is_regular_file(install / art / group / "frame.pak"));
        EXPECT_TRUE(fs::is_regular_file(install / "6X4" / group / "tag.bmp"));
        // The index has a file for each frame, named after it with the extension exchanged and the
        // case kept: oak.png gives oak.qy0 and Elm.png gives Elm.qy0. Neither pack brought a TAGS
        // folder, so the install must have built it.
        EXPECT_TRUE(fs::is_regular_file(install / "6X4" / group / "TAGS" / "oak.qy0")) << group;
        EXPECT_TRUE(fs::is_regular_file(install / "6X4" / group / "TAGS" / "Elm.qy0")) << group;
    }
    const ToolRun checked = Pack({"check", install.string()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    // Staging folders sit directly in the install folder under a name that starts with
    // .quillory-pack, so searching the paths finds a folder that was not cleared.
    for (const std::string& entry : Tree(install)) {
        EXPECT_EQ(entry.find(".quillory-pack"), std::string::npos) << "staging left behind: " << entry;
    }
}

TEST_F(PackInstallTest, ReplaceSwapsAnInstalledGroupForTheNewOne) {
    ASSERT_EQ(Pack({"install", FolderPack("first", "Oak").string()}).status, 0);
    // The new group shares no frame name with the old one, which makes a merge visible: oak.qy0
    // would then still lie next to birch.qy0.
    const fs::path second = FolderPack("second", "Oak", {"birch.png"});
    const ToolRun replaced = Pack({"install", "--replace", second.string()});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_TRUE(fs::exists(install / "6X4" / "Oak" / "TAGS" / "birch.qy0"));
    EXPECT_FALSE(fs::exists(install / "6X4" / "Oak" / "TAGS" / "oak.qy0")) << "the old group's index stayed";
    EXPECT_EQ(Pack({"check", install.string()}).status, 0);
}

TEST_F(PackInstallTest, ARefusedPackChangesNothingAndSaysWhy) {
    ASSERT_EQ(Pack({"install", FolderPack("installed", "Oak").string()}).status, 0);
    const fs::path outside = sandbox.Root() / "outside.txt";
    WriteFile(outside, ziptest::ToBytes("not a frame"));
    // The pack is a function, so it is made only when its turn in the loop comes. An empty out is
    // found in any text, so cases without a report pass that search.
    struct Case {
        const char* what;
        std::function<fs::path()> pack;
        std::string reason;
        std::string out = {};  // the check's report, where the check refused it
    } cases[] = {
        {"a text file", [&] { return outside; }, "it is not a frame pack"},
        {"no such pack", [&] { return sandbox.Root() / "missing.zip"; }, "there is no such file or folder"},
        {"a folder that is no frame pack",
         [&] {
             fs::create_directories(sandbox.Root() / "photos");
             return sandbox.Root() / "photos";
         },
         "it is a folder, but not a frame pack: it holds none of the art folders 8X10, 10X8, 4X6 and 6X4\n"},
        {"a group's own frame.pak",
         [&] {
             WriteFile(sandbox.Root() / "frame.pak", FramePak({"oak.png"}));
             return sandbox.Root() / "frame.pak";
         },
         "it is a ZIP file, but not a frame pack: it holds none of the art folders"},
        {"a group already installed", [&] { return FolderPack("again", "Oak"); },
         "the frame group \"Oak\" is already installed in " + install.string() + " (give --replace"},
        {"a pack that fails the check",
         [&] {
             const fs::path pack = FolderPack("opaque", "Ash");
             WriteFile(pack / "4X6" / "Ash" / "frame.pak", FramePak({"oak.png", "Elm.png"}, true));
             return pack;
         },
         "it fails the check", "4X6/Ash/frame.pak: oak.png: no transparent area"},
        {"a ZIP name that climbs out of its folder",
         [&] { return ZipPack("climb.zip", "Ash", {{.name = "6X4/Ash/../../../../escaped.txt", .data = {1}}}); },
         "6X4/Ash/../../../../escaped.txt leaves its folder"},
        {"an absolute ZIP name",
         [&] { return ZipPack("absolute.zip", "Ash", {{.name = outside.string(), .data = {1}}}); },
         outside.string() + " is an absolute name"},
        {"a link out of a folder pack",
         [&] {
             const fs::path pack = FolderPack("linked", "Ash");
             fs::create_symlink(outside, pack / "6X4" / "Ash" / "notes.txt");
             return pack;
         },
         "6X4/Ash/notes.txt is a link out of the pack"},
        {"a file beside the art folders",
         [&] {
             const fs::path pack = FolderPack("loose", "Ash");
             WriteFile(pack / "readme.txt", ziptest::ToBytes("hello"));
             return pack;
         },
         "readme.txt is not inside a group folder"},
    };
    const std::set<std::string> before = Tree(install);
    for (const Case& c : cases) {
        const fs::path pack = c.pack();
        const ToolRun run = Pack({"install", pack.string()});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find("quillory-pack: " + pack.string() + " is not installed: " + c.reason), std::string::npos)
            << c.what << ": " << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.what << ": " << run.out;
        EXPECT_EQ(Tree(install), before) << c.what << ": the install folder changed";
        // One of the ZIP files holds this file's absolute name with a single byte as its data, so
        // the text would change if that name were followed.
        EXPECT_EQ(ReadText(outside), "not a frame") << c.what;
        // Counted from 6X4/Ash in a staging folder of the install folder, four steps up lead to
        // 6X4, the staging folder, the install folder and then the sandbox root, where the file
        // would appear.
        EXPECT_FALSE(fs::exists(sandbox.Root() / "escaped.txt")) << c.what;
    }
    EXPECT_EQ(Pack({"install", FolderPack("mended", "Ash").string()}).status, 0) << "a sound pack still installs";
}

TEST_F(PackInstallTest, ASettingsFileThatCannotBeReadStopsTheInstall) {
    // A folder where the settings file belongs: its "InstallPath" cannot be known, and no other
    // folder (the tool's own, the user's) may take the group in its place.
    fs::remove(sandbox.SettingsFile());
    fs::create_directories(sandbox.SettingsFile());
    // The output folder checked below lies outside the sandbox, so the group has a name that no
    // other test here installs; a folder found there can only come from this pack.
    const ToolRun run = Pack({"install", FolderPack("pack", "Unreadable").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quillory-pack: nothing is installed: the install folder is not known. The settings file \"" +
                           sandbox.SettingsFile() + "\" is not a file.\n");
    EXPECT_FALSE(fs::exists(fs::path(QUILLORY_OUTPUT_DIR) / "6X4" / "Unreadable"));
    EXPECT_FALSE(fs::exists(sandbox.Root() / "data" / "quillory" / "6X4" / "Unreadable"));
    for (const char* art : ArtFolders) EXPECT_TRUE(fs::is_empty(install / art)) << art;
}

TEST_F(PackInstallTest, WhatAKilledInstallLeftIsFinishedOrRemovedByTheNext) {
    ASSERT_EQ(Pack({"install", FolderPack("old", "Oak").string()}).status, 0);
    const fs::path fresh = FolderPack("new", "Oak", {"birch.png"});
    // Killed after the 8X10 folder went into place but before the 6X4 one: its staging folder
    // holds the new 6X4 folder and the journal naming both.
    const fs::path killed = install / ".quillory-pack-install-2147483646";
    fs::create_directories(killed / "8X10");
    fs::create_directories(killed / "6X4");
    // Sets the old group aside in staging, and the copy then puts the new one in its place. The
    // 6X4 group in the install folder is still the old one, so the two art folders disagree until
    // the next run.
    fs::rename(install / "8X10" / "Oak", killed / "8X10" / "Oak");
    fs::copy(fresh / "8X10" / "Oak", install / "8X10" / "Oak", fs::copy_options::recursive);
    fs::copy(fresh / "6X4" / "Oak", killed / "6X4" / "Oak", fs::copy_options::recursive);
    std::string journal;
    // Writes a line for each folder: art folder, group, device and inode, parted by tabs. The
    // inode ties the line to the folder itself and not to its path, since a rename within a file
    // system keeps it. Both folders must therefore exist in their final form before stat is
    // called.
    for (const fs::path& folder : {install / "8X10" / "Oak", killed / "6X4" / "Oak"}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        journal += folder.parent_path().filename().string() + "\tOak\t" + std::to_string(status.st_dev) + "\t" +
                   std::to_string(status.st_ino) + "\n";
    }
    WriteFile(killed / ".journal", ziptest::ToBytes(journal));
    // Killed before its journal: only staging. And one of a run still going, which stays.
    const fs::path early = install / ".quillory-pack-install-2147483645";
    WriteFile(early / "6X4" / "Pine" / "tag.bmp", ziptest::ToBytes("partial"));
    // The number at the end of the name is a process id. This test's own process is alive during
    // the run, while the two large numbers lie beyond what Linux hands out, so those folders count
    // as abandoned.
    const fs::path running = install / (".quillory-pack-install-" + std::to_string(::getpid()));
    fs::create_directories(running);

    // A pack that does not exist keeps this run from installing anything of its own, so whatever
    // changes in the install folder is the work of clearing up. That work is done even though the
    // run then fails.
    const ToolRun next = Pack({"install", (sandbox.Root() / "missing.zip").string()});
    EXPECT_EQ(next.status, 1) << "the pack asked for is still missing";
    EXPECT_NE(next.out.find("finished an earlier install of the frame group \"Oak\""), std::string::npos) << next.out;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(early));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_EQ(ReadText(install / "6X4" / "Oak" / "frame.pak"), ReadText(fresh / "6X4" / "Oak" / "frame.pak"));
    EXPECT_EQ(ReadText(install / "8X10" / "Oak" / "frame.pak"), ReadText(fresh / "8X10" / "Oak" / "frame.pak"));
    EXPECT_FALSE(fs::exists(install / "6X4" / "Pine"));
}

}  // namespace
