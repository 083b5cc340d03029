// quillory-pack, run as a separate program from the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <vector>

#include "archive/pack_archive.h"
#include "imaging/image.h"
#include "support/sandbox.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ziptest::Bytes;

// Drives quillory-pack through its commands and compares exit statuses, captured text and the
// files that remain. Tool starts the program in a shell and returns what it wrote, while the
// fixture's helpers place the inputs in a sandbox. One test also opens a created pack with the
// archive library inside the test process. That library keeps its open packs and its reporting
// mode as shared state, so the fixture silences it first, then closes the packs and restores
// reporting afterwards. Status 1 goes with a refused or failed job, 2 with a command line that is
// wrongly put.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A frame picture: opaque border, transparent opening.
std::uint32_t FrameColour(int x, int y) {
    bool opening = x > 20 && x < 80 && y > 10 && y < 30;
    return opening ? 0x00000000u : fixtures::PatternColour(x, y);
}

class PackToolTest : public ::testing::Test {
protected:
    // This affects the library in the test process only. The tool is a process of its own and
    // still writes its errors, which the tests read.
    void SetUp() override { archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent); }
    void TearDown() override {
        // A failed ASSERT leaves its test at once, so packs that are still open are closed here,
        // before the sandbox member is destroyed.
        archive::CloseAllPackArchives();
        archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);
    }

    std::string Path(const std::string& relative) { return sandbox.Path(relative); }
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& relative, const Bytes& bytes) {
        fs::create_directories(fs::path(Path(relative)).parent_path());
        std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // `shellPrefix` runs before the tool in the same shell (a ulimit, say).
    ToolRun Tool(const std::vector<std::string>& arguments, const std::string& shellPrefix = "") {
        std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/quillory-pack";
        EXPECT_TRUE(fs::exists(tool)) << "build the quillory-pack target first";
        // The prefix is joined on unquoted, so it must bring its own separator: "ulimit -f 16; "
        // ends in a semicolon and a space. A limit set there is gone when the shell that system
        // started ends.
        std::string command = shellPrefix + Quote(tool);
        for (const std::string& argument : arguments) command.append(" ").append(Quote(argument));
        command += " > " + Quote(Path("tool.out")) + " 2> " + Quote(Path("tool.err"));
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(Path("tool.out")), ReadText(Path("tool.err"))};
    }

    testsupport::Sandbox sandbox;
};

TEST_F(PackToolTest, EveryCommandExplainsItself) {
    for (const char* command : {"list", "extract", "image", "create", "check"}) {
        ToolRun run = Tool({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        // A backward search from position 0 can only match at the very beginning, so 0 means that
        // the output starts with the usage line.
        EXPECT_EQ(run.out.rfind(std::string("usage: quillory-pack ") + command, 0), 0u) << run.out;
    }
    EXPECT_EQ(Tool({"--help"}).status, 0);
    EXPECT_EQ(Tool({"list"}).status, 2);
    EXPECT_EQ(Tool({"unpack", "x"}).status, 2);
}

TEST_F(PackToolTest, CreateListExtractAndImageGoThroughTheReader) {
    Bytes png = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
    // Five thousand equal letters shrink well under deflate, while the noise does not, so the two
    // files bring out both ways of storing an entry.
    Bytes text = ziptest::ToBytes(std::string(5000, 'w') + " walnut");
    Bytes noise = ziptest::NoiseBytes(3000);
    WriteFile("in/birch.png", png);
    WriteFile("in/Ash.txt", text);
    WriteFile("in/noise.bin", noise);
    ToolRun created =
        Tool({"create", Path("pack.pak"), Path("in/birch.png"), Path("in/Ash.txt"), Path("in/noise.bin")});
    ASSERT_EQ(created.status, 0) << created.err;

    // Deflated where it helps, stored where it does not.
    ASSERT_TRUE(archive::OpenPackArchiveFile(Path("pack.pak")));
    std::map<std::string, std::uint32_t> methods;
    for (const archive::PackEntry& entry : archive::OpenArchiveChain().newest->directory) {
        methods[entry.name] = entry.method;
    }
    archive::CloseAllPackArchives();
    // In the ZIP format 8 stands for deflate and 0 for stored. Asking a map for an absent name
    // also yields 0, so it is the listing further down that shows noise.bin to be present.
    EXPECT_EQ(methods["Ash.txt"], 8u);
    EXPECT_EQ(methods["noise.bin"], 0u);

    ToolRun listed = Tool({"list", Path("pack.pak")});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Ash.txt\nbirch.png\nnoise.bin\n");

    // The entry was packed as Ash.txt, so finding it shows that case is ignored. The bytes must
    // match exactly, with no line end added.
    ToolRun extracted = Tool({"extract", "ASH.TXT", Path("pack.pak")});
    EXPECT_EQ(extracted.status, 0);
    EXPECT_EQ(Bytes(extracted.out.begin(), extracted.out.end()), text);
    ToolRun missing = Tool({"extract", "oak.png", Path("pack.pak")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("oak.png"), std::string::npos);

    ToolRun imaged = Tool({"image", "birch.png", Path("pack.pak"), Path("birch-out.png")});
    ASSERT_EQ(imaged.status, 0) << imaged.err;
    auto decoded = imaging::Image::DecodeFile(Path("birch-out.png"));
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.Value().Width(), 99);
    EXPECT_EQ(decoded.Value().Height(), 40);
    EXPECT_EQ(Tool({"image", "Ash.txt", Path("pack.pak"), Path("ash.png")}).status, 1);

    // The picture is never written over the pack it comes from.
    const std::string pack = ReadText(Path("pack.pak"));
    ToolRun over = Tool({"image", "birch.png", Path("pack.pak"), Path("pack.pak")});
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("is the pack"), std::string::npos) << over.err;
    EXPECT_EQ(ReadText(Path("pack.pak")), pack);
}

// A pack written over a link goes to the link's target; a device takes it as it stands; a
// pipe nobody reads and a folder are refused; none of them is replaced.
TEST_F(PackToolTest, CreateWritesThroughLinksAndDevicesAndRefusesFoldersAndUnreadPipes) {
    WriteFile("in/a.txt", ziptest::ToBytes("alder"));
    fs::create_directories(Path("out/a folder"));
    // Opening a pipe for writing normally waits until someone reads it, so a tool that simply
    // opened this one would hang, and the test with it.
    ASSERT_EQ(mkfifo(Path("out/pipe").c_str(), 0600), 0);
    // A relative target is resolved from the link's own folder, so this means out/real.pak. It
    // does not exist yet, and the create run has to bring it into being.
    fs::create_symlink("real.pak", Path("out/link.pak"));
    // Making a device node needs privileges. With them the test gets a null device of its own,
    // numbered 1 and 3 on Linux; without them it falls back on the system's.
    const std::string device =
        mknod(Path("out/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? Path("out/null") : "/dev/null";
    struct Case {
        std::string pack;
        int status;
        const char* message;
        fs::file_type stays;
    };
    const Case cases[] = {
        {Path("out/link.pak"), 0, "", fs::file_type::symlink},
        {device, 0, "", fs::file_type::character},
        {Path("out/pipe"), 1, "nothing reads", fs::file_type::fifo},
        {Path("out/a folder"), 1, "is a folder", fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        ToolRun run = Tool({"create", c.pack, Path("in/a.txt")});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // symlink_status looks at the link itself. A call that follows links would report the
        // regular file behind it and could not show that the link survived.
        EXPECT_EQ(fs::symlink_status(c.pack).type(), c.stays);
    }
    EXPECT_EQ(Tool({"extract", "a.txt", Path("out/real.pak")}).out, "alder");
    // An exact list also catches temporary files left by the runs. The device is expected only
    // when it was made in this folder.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(Path("out"))) left.insert(entry.path().filename());
    std::set<std::string> expected = {"a folder", "pipe", "link.pak", "real.pak"};
    if (device != "/dev/null") expected.insert("null");
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(fs::is_empty(Path("out/a folder")));
}

TEST_F(PackToolTest, CreateRefusesInputsItCannotPackBeforeReadingAnyOfThem) {
    WriteFile("in/a.txt", ziptest::ToBytes("alder"));
    fs::create_directories(Path("in/folder"));
    ASSERT_EQ(mkfifo(Path("in/pipe").c_str(), 0600), 0);
    // One byte over the reader's entry limit, sparse: refused from its size, never read.
    { std::ofstream(Path("in/huge.bin")); }
    // resize_file needs an existing file, hence the empty one made just before. The message
    // expected below gives the limit, 256 times 1024 times 1024 or 268435456 bytes, not the size
    // of this file.
    fs::resize_file(Path("in/huge.bin"), archive::MaximumEntrySize + 1);
    struct Case {
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {Path("in/folder"), "it is a folder"},
        {Path("in/pipe"), "it is not a file"},
        {Path("in/missing.txt"), "No such file"},
        {Path("in/huge.bin"), "268435456 bytes (256 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ToolRun run = Tool({"create", Path("out.pak"), Path("in/a.txt"), c.input});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The last eight characters are enough to tell the inputs apart: in/huge.bin gives
        // huge.bin and in/pipe gives /in/pipe. A path must be at least that long, or the unsigned
        // subtraction would wrap.
        EXPECT_NE(run.err.find(c.input.substr(c.input.size() - 8)), std::string::npos) << run.err;
    }
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(sandbox.Root())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"config", "data", "in", "tool.err", "tool.out"}));
}

TEST_F(PackToolTest, APackPastTheFileSizeLimitIsReportedAndLeavesTheOldOne) {
    // Noise hardly shrinks, so the pack stays near 64 KiB. The limit of 16 blocks is 8 or 16 KiB,
    // depending on whether the shell counts in 512 or 1024 bytes, and is passed either way.
    WriteFile("in/noise.bin", ziptest::NoiseBytes(64 * 1024));
    WriteFile("out/pack.pak", ziptest::ToBytes("the old pack"));
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Status 1 with a
    // message shows that the tool outlived the signal and reported the failed write itself.
    ToolRun run = Tool({"create", Path("out/pack.pak"), Path("in/noise.bin")}, "ulimit -f 16; ");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("pack.pak"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(Path("out/pack.pak")), "the old pack");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(Path("out"))) left.insert(entry.path().filename());
    EXPECT_EQ(left, std::set<std::string>{"pack.pak"});
}

TEST_F(PackToolTest, EmptyAndCutOffEntriesAreReportedAsWhatTheyAre) {
    const Bytes png = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
    // The payload of cut.png is the deflate stream of this first half, while its data is the whole
    // picture, so unpacking comes to an end before the entry is complete.
    const Bytes half(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    WriteFile(
        "pack.pak",
        ziptest::BuildZip(
            {.entries = {{.name = "empty.png", .data = {}},
                         {.name = "cut.png", .data = png, .deflate = true, .payload = ziptest::RawDeflate(half)}}}));
    // Zero bytes are a valid entry to extract but no picture, so the same entry succeeds with one
    // command and fails with the other.
    ToolRun empty = Tool({"extract", "empty.png", Path("pack.pak")});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    ToolRun emptyImage = Tool({"image", "empty.png", Path("pack.pak"), Path("empty-out.png")});
    EXPECT_EQ(emptyImage.status, 1);
    EXPECT_NE(emptyImage.err.find("empty.png does not decode"), std::string::npos) << emptyImage.err;

    // Data that ends early is the archive's fault, said alike by both commands.
    ToolRun cut = Tool({"extract", "cut.png", Path("pack.pak")});
    ToolRun cutImage = Tool({"image", "cut.png", Path("pack.pak"), Path("cut-out.png")});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cutImage.status, 1);
    EXPECT_NE(cut.err.find("deflate data of entry cut.png ended"), std::string::npos) << cut.err;
    EXPECT_EQ(cutImage.err, cut.err);
    EXPECT_FALSE(fs::exists(Path("empty-out.png")) || fs::exists(Path("cut-out.png")));
}

TEST_F(PackToolTest, ExtractSearchesTheLastPackFirstAndListReportsRefusals) {
    WriteFile("old.pak", ziptest::BuildZip({.entries = {{.name = "a.txt", .data = ziptest::ToBytes("old")}}}));
    WriteFile("new.pak", ziptest::BuildZip({.entries = {{.name = "A.TXT", .data = ziptest::ToBytes("new")}}}));
    // The fixed part of a ZIP end record is 22 bytes, so with a comment of 4074 bytes the record
    // begins 4096 bytes before the end of the file, and the reader is expected not to find it
    // there.
    WriteFile("bad.pak", ziptest::BuildZip({.entries = {{.name = "a.txt", .data = ziptest::ToBytes("x")}},
                                            .comment = std::string(4074, 'c')}));
    // The names differ only in case and count as the same, so the order of the arguments decides:
    // the pack given last wins.
    EXPECT_EQ(Tool({"extract", "a.txt", Path("old.pak"), Path("new.pak")}).out, "new");
    EXPECT_EQ(Tool({"extract", "a.txt", Path("new.pak"), Path("old.pak")}).out, "old");
    ToolRun refused = Tool({"list", Path("bad.pak")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("no end of central directory record"), std::string::npos) << refused.err;
}

TEST_F(PackToolTest, CheckFindsWhatIsWrongWithAFrameLibrary) {
    const char* artFolders[] = {"8X10", "10X8", "4X6", "6X4"};
    Bytes frame = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
    auto pack = [](std::vector<ziptest::ZipEntry> entries) { return ziptest::BuildZip({.entries = entries}); };
    // Takes a root relative to the sandbox, as WriteFile does, and builds a library that the check
    // passes. A case below can then do one kind of damage and know where the report comes from.
    auto layout = [&](const std::string& root) {
        for (const char* art : artFolders) {
            WriteFile(root + "/" + art + "/Oak/frame.pak",
                      pack({{.name = "oak.png", .data = frame, .deflate = true}, {.name = "Elm.png", .data = frame}}));
        }
        WriteFile(root + "/6X4/Oak/tag.bmp", fixtures::EncodeWithPixbuf(20, 10, "bmp", false));
    };
    layout("good");
    ToolRun good = Tool({"check", Path("good")});
    EXPECT_EQ(good.status, 0) << good.out;
    // One group with two frames in each of four art folders makes 8 frames; the tag picture is not
    // counted.
    EXPECT_NE(good.out.find("1 groups, 8 frames checked: 0 problems"), std::string::npos) << good.out;

    // damage gets the relative root. WriteFile takes it as it is, while calls to the filesystem
    // library need it put through Path first.
    struct Case {
        const char* what;
        std::function<void(const std::string& root)> damage;
        const char* report;
    } cases[] = {
        {"no tag picture", [&](const std::string& root) { fs::remove(Path(root + "/6X4/Oak/tag.bmp")); },
         "6X4/Oak/tag.bmp: missing"},
        {"an opaque frame",
         [&](const std::string& root) {
             // Elm.png keeps its opening, so the report has to name the entry at fault and not
             // just the pack.
             WriteFile(root + "/4X6/Oak/frame.pak",
                       pack({{.name = "oak.png", .data = fixtures::EncodeWithPixbuf(50, 50, "png", true)},
                             {.name = "Elm.png", .data = frame}}));
         },
         "4X6/Oak/frame.pak: oak.png: no transparent area"},
        {"an entry that is no picture",
         [&](const std::string& root) {
             WriteFile(root + "/10X8/Oak/frame.pak", pack({{.name = "oak.png", .data = ziptest::ToBytes("text")},
                                                           {.name = "Elm.png", .data = frame}}));
         },
         "10X8/Oak/frame.pak: oak.png: not a decodable image"},
        {"a frame missing from one art folder",
         [&](const std::string& root) {
             WriteFile(root + "/8X10/Oak/frame.pak", pack({{.name = "oak.png", .data = frame}}));
         },
         "8X10/Oak/frame.pak: lacks Elm.png"},
        {"a missing pack", [&](const std::string& root) { fs::remove(Path(root + "/10X8/Oak/frame.pak")); },
         "10X8/Oak/frame.pak: missing\n"},
        {"a pack that is a text file",
         [&](const std::string& root) { WriteFile(root + "/10X8/Oak/frame.pak", ziptest::ToBytes("hello")); },
         "10X8/Oak/frame.pak is not a frame pack: it does not begin with a local file header\n"},
        {"a stray file in the catalogue folder",
         [&](const std::string& root) { WriteFile(root + "/6X4/notes.txt", ziptest::ToBytes("x")); },
         "6X4/notes.txt: not a folder"},
        {"a group missing from the catalogue folder",
         [&](const std::string& root) { fs::create_directories(Path(root + "/4X6/Ash")); }, "4X6/Ash: not in 6X4"},
        {"a missing art folder", [&](const std::string& root) { fs::remove_all(Path(root + "/10X8")); },
         "10X8: missing art folder"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Folders case0, case1 and so on keep the damage of one case out of the next.
        std::string root = "case" + std::to_string(number++);
        layout(root);
        c.damage(root);
        ToolRun run = Tool({"check", Path(root)});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
    }
}

// What a new user gets wrong first: a folder, a text file or a missing file as a pack, a
// subfolder of an install folder, an output name of another picture type. Each is said once,
// in plain words, under one prefix, with the path as a person would write it.
TEST_F(PackToolTest, BadInputsAreSaidOnceInPlainWords) {
    fs::create_directories(Path("dir"));
    WriteFile("text.txt", ziptest::ToBytes("hello"));
    WriteFile(
        "good.pak",
        ziptest::BuildZip(
            {.entries = {{.name = "oak.png", .data = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour)}}}));
    // An install folder in outline: the art folders exist but are empty, which is enough for the
    // tool to recognise it, while no group can be found in it.
    for (const char* art : {"8X10", "10X8", "4X6", "6X4"}) fs::create_directories(Path("lib/") + art);
    const std::string root = sandbox.Root().string();
    const std::string dir = Path("dir"), text = Path("text.txt"), good = Path("good.pak");
    const std::string header = " is not a frame pack: it does not begin with a local file header\n";
    // All of standard error is compared, so a repeated message or a missing line end fails the
    // case. The extract of elm.png expects two lines, because the text file is refused and
    // good.pak is still searched.
    struct Case {
        std::vector<std::string> arguments;
        std::string err;  // all of standard error
    };
    // Paths given with a doubled slash, a /./ or a slash at the end must be shown tidied:
    // ROOT//dir/./ comes back as ROOT/dir.
    const Case cases[] = {
        {{"list", root + "//dir/./"}, "quillory-pack: " + dir + " is a folder, not a frame pack\n"},
        {{"list", text}, "quillory-pack: " + text + header},
        {{"list", Path("missing.pak")},
         "quillory-pack: " + Path("missing.pak") + " cannot be read: No such file or directory\n"},
        {{"extract", "oak.png", dir}, "quillory-pack: " + dir + " is a folder, not a frame pack\n"},
        {{"image", "oak.png", text, Path("out.png")}, "quillory-pack: " + text + header},
        {{"extract", "elm.png", text, good},
         "quillory-pack: " + text + header + "quillory-pack: none of the packs that opened holds elm.png\n"},
        {{"image", "oak.png", good, root + "/./out.jpg"},
         "quillory-pack: image writes a PNG picture, and " + Path("out.jpg") + " names another type; name it .png\n"},
        {{"image", "oak.png", good, Path("none/out.png")},
         "quillory-pack: Could not write \"" + Path("none/out.png") + "\": No such file or directory.\n"},
        {{"check", dir},
         "quillory-pack: " + dir +
             " is not an install folder (it holds none of the art folders 8X10, 10X8, 4X6 and 6X4)\n"},
        {{"check", Path("lib/6X4/")},
         "quillory-pack: " + Path("lib/6X4") +
             " is not an install folder (it holds none of the art folders 8X10, 10X8, 4X6 and 6X4); it lies inside the "
             "install folder " +
             Path("lib") + ": check " + Path("lib") + "\n"},
        {{"check", text}, "quillory-pack: " + text + " is not a folder\n"},
        {{"create", Path("none/x.pak"), text},
         "quillory-pack: cannot write " + Path("none/x.pak") + ": there is no folder " + Path("none") + "\n"},
        {{"create", dir, text}, "quillory-pack: Could not write \"" + dir + "\": it is a folder.\n"},
        {{"index", dir, "Oak"}, "quillory-pack: " + dir + " is not an install folder: it has no art folder 6X4\n"},
        {{"index", root + "//lib/", "Nope"},
         "quillory-pack: there is no frame group \"Nope\" in " + Path("lib") + " (no " +
             Path("lib/6X4/Nope/frame.pak") + ")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(fs::exists(Path("out.jpg")) || fs::exists(Path("out.png")));
    EXPECT_EQ(fs::file_size(text), 5u);
}

}  // namespace
