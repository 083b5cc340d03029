// quillory-pack, run as a separate program from the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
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
    void SetUp() override { archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent); }
    void TearDown() override {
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

    ToolRun Tool(const std::vector<std::string>& arguments) {
        std::string tool = std::string(QUILLORY_OUTPUT_DIR) + "/quillory-pack";
        EXPECT_TRUE(fs::exists(tool)) << "build the quillory-pack target first";
        std::string command = Quote(tool);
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
        EXPECT_EQ(run.out.rfind(std::string("usage: quillory-pack ") + command, 0), 0u) << run.out;
    }
    EXPECT_EQ(Tool({"--help"}).status, 0);
    EXPECT_EQ(Tool({"list"}).status, 2);
    EXPECT_EQ(Tool({"unpack", "x"}).status, 2);
}

TEST_F(PackToolTest, CreateListExtractAndImageGoThroughTheReader) {
    Bytes png = fixtures::EncodeWithPixbuf(100, 40, "png", true, FrameColour);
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
    EXPECT_EQ(methods["Ash.txt"], 8u);
    EXPECT_EQ(methods["noise.bin"], 0u);

    ToolRun listed = Tool({"list", Path("pack.pak")});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Ash.txt\nbirch.png\nnoise.bin\n");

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
}

TEST_F(PackToolTest, ExtractSearchesTheLastPackFirstAndListReportsRefusals) {
    WriteFile("old.pak", ziptest::BuildZip({.entries = {{.name = "a.txt", .data = ziptest::ToBytes("old")}}}));
    WriteFile("new.pak", ziptest::BuildZip({.entries = {{.name = "A.TXT", .data = ziptest::ToBytes("new")}}}));
    WriteFile("bad.pak", ziptest::BuildZip({.entries = {{.name = "a.txt", .data = ziptest::ToBytes("x")}},
                                            .comment = std::string(4074, 'c')}));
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
    EXPECT_NE(good.out.find("1 groups, 8 frames checked: 0 problems"), std::string::npos) << good.out;

    struct Case {
        const char* what;
        std::function<void(const std::string& root)> damage;
        const char* report;
    } cases[] = {
        {"no tag picture", [&](const std::string& root) { fs::remove(Path(root + "/6X4/Oak/tag.bmp")); },
         "6X4/Oak/tag.bmp: missing"},
        {"an opaque frame",
         [&](const std::string& root) {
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
         "10X8/Oak/frame.pak: pack archive"},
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
        std::string root = "case" + std::to_string(number++);
        layout(root);
        c.damage(root);
        ToolRun run = Tool({"check", Path(root)});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
    }
}

}  // namespace
