// The tools' pack writer, read back with the program's own pack reader: entries in the order
// given with the compression and date asked for, the same bytes for the same entries, an
// earlier file replaced, and failures that name what failed and leave no pack behind.
#include "pack_writer/pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/byte_reader.h"
#include "archive/pack_archive.h"
#include "support/sandbox.h"

namespace pack_writer {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Round-trip tests of WritePack: byte vectors from Text and Noise go into a pack in a sandbox
// folder, and ReadPack opens it through the archive code and also parses the raw local headers,
// giving records a test compares with its inputs. The byte-identity test bypasses the reader and
// compares whole files through ReadFile. Open packs and the error reporting mode belong to the
// archive code and outlive a single test, so ReadPack and the fixture's TearDown put them back.
constexpr std::time_t January2024 = 1704110400;  // 1 January 2024, 12:00 UTC

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Bytes deflate cannot shrink, the same on every run.
Bytes Noise(std::size_t size) {
    Bytes out(size);
    // Xorshift needs a nonzero start: from 0 every shift and xor gives 0 again, and a run of zero
    // bytes is just what deflate shrinks well.
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return out;
}

// A file that cannot be opened gives an empty vector and records no failure, so a test comparing
// two files first has to check that one has content.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An entry as the program's reader and the local header see it.
struct ReadBack {
    std::string name;
    std::uint32_t method = 0;
    // Time and date are the raw fields of the local header; the method comes from the pack's
    // directory.
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    Bytes bytes;
};

// Every entry of the pack at `path`, in the order of their data in the file.
std::vector<ReadBack> ReadPack(const std::string& path) {
    std::vector<ReadBack> entries;
    if (!archive::OpenPackArchiveFile(path)) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and the empty list then stops the caller at its size check.
        ADD_FAILURE() << path << ": " << archive::LastArchiveError();
        return entries;
    }
    // This is a copy, so sorting leaves the open archive's own directory alone. The order written
    // is judged by data offsets, whatever order the directory has.
    std::vector<archive::PackEntry> directory = archive::OpenArchiveChain().newest->directory;
    std::sort(directory.begin(), directory.end(), [](const archive::PackEntry& a, const archive::PackEntry& b) {
        return a.localHeaderOffset < b.localHeaderOffset;
    });
    const Bytes file = ReadFile(path);
    for (const archive::PackEntry& entry : directory) {
        // Local header: signature, version, flags, method, then the time and date.
        archive::ByteReader header(
            std::span<const std::uint8_t>(file).subspan(std::min<std::size_t>(entry.localHeaderOffset, file.size())));
        // Four bytes of signature and two each of version, flags and method make 10. An offset
        // beyond the file was clamped to its end, which keeps subspan in range and leaves no
        // header to read.
        header.Skip(10);
        ReadBack back;
        back.name = entry.name;
        back.method = entry.method;
        back.dosTime = header.U16();
        back.dosDate = header.U16();
        EXPECT_TRUE(header.Ok()) << entry.name;
        // The lookup is by name among the open packs, so this must come before the close below. A
        // failed read becomes empty bytes, which differ from the expected ones wherever an entry
        // has content.
        back.bytes = archive::ReadWholePackEntry(entry.name).value_or(Bytes{});
        entries.push_back(std::move(back));
    }
    archive::CloseAllPackArchives();
    return entries;
}

class PackWriterTest : public ::testing::Test {
protected:
    void SetUp() override { archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent); }
    void TearDown() override {
        // TearDown also runs after an ASSERT has ended a test early, so no open pack carries over
        // into the next test.
        archive::CloseAllPackArchives();
        archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);
    }
    std::string Path(const std::string& name) const { return sandbox.Path(name); }
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(sandbox.Root())) names.push_back(entry.path().filename());
        // directory_iterator gives no fixed order, so the names are sorted to compare with a
        // literal list. Subfolders are named but not entered.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::Sandbox sandbox;
};

TEST_F(PackWriterTest, EntriesReadBackInTheirOrderCompressedAndDatedAsAsked) {
    const Bytes walnut = Text(std::string(4000, 'w') + " walnut");
    const Bytes noise = Noise(3000);
    const Bytes none;
    // The names are deliberately usable as an order check: they are not alphabetical, so a pack
    // with sorted entries would fail. Empty content is stored under DeflateWhereSmaller because a
    // deflate stream is never shorter than zero bytes.
    struct Case {
        const char* name;
        const Bytes& bytes;
        EntryCompression compression;
        std::uint32_t method;  // 8 deflated, 0 stored
    } cases[] = {
        // clang-format off
        {"walnut.txt", walnut, EntryCompression::Deflate, 8},
        {"noise-deflated.bin", noise, EntryCompression::Deflate, 8},  // larger, yet deflated as asked
        {"Birch.txt", walnut, EntryCompression::DeflateWhereSmaller, 8},
        {"noise-stored.bin", noise, EntryCompression::DeflateWhereSmaller, 0},
        {"empty.txt", none, EntryCompression::DeflateWhereSmaller, 0},
        // clang-format on
    };
    std::vector<PackEntry> entries;
    // Steps of 40 days give each entry its own month and day: 1 January, 10 February, 21 March, 30
    // April and 9 June.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Dates an odd number of seconds apart: the DOS time keeps two-second steps.
        entries.push_back({cases[i].name, cases[i].bytes, cases[i].compression,
                           January2024 + static_cast<std::time_t>(i) * 86400 * 40 + 61});
    }
    const PackWriteResult written = WritePack(Path("mixed.pak"), entries);
    ASSERT_TRUE(written.Ok()) << written.failure;

    const std::vector<ReadBack> back = ReadPack(Path("mixed.pak"));
    ASSERT_EQ(back.size(), std::size(cases));
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(back[i].name, cases[i].name);
        EXPECT_EQ(back[i].method, cases[i].method);
        EXPECT_EQ(back[i].bytes, cases[i].bytes);
        std::tm local{};
        localtime_r(&entries[i].modified, &local);
        // tm_year counts from 1900 and DOS years from 1980; tm_mon starts at 0 and DOS months at
        // 1. For 1 January 2024 this is 44 << 9 | 1 << 5 | 1 = 22561.
        EXPECT_EQ(back[i].dosDate, (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
        // With local time at UTC the first entry is at 12:01:01, so 12 << 11 | 1 << 5 | 0 = 24608;
        // the odd second is dropped.
        EXPECT_EQ(back[i].dosTime, local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    }
}

TEST_F(PackWriterTest, TheSameEntriesGiveTheSameBytesWhateverWasThereBefore) {
    const Bytes walnut = Text(std::string(2000, 'w'));
    const Bytes noise = Noise(500);
    const std::vector<PackEntry> entries = {
        {"a.txt", walnut, EntryCompression::Deflate, January2024},
        {"b.bin", noise, EntryCompression::DeflateWhereSmaller, January2024},
    };
    ASSERT_TRUE(WritePack(Path("fresh.pak"), entries).Ok());
    // Over a file that is no pack, and over a pack with other entries: nothing of either stays.
    std::ofstream(Path("junk.pak"), std::ios::binary) << std::string(100000, 'j');
    // The junk is far longer than the new pack, so a write that did not cut the old file off would
    // leave a tail of it.
    ASSERT_TRUE(WritePack(Path("junk.pak"), entries).Ok());
    const Bytes other = Text("other");
    ASSERT_TRUE(WritePack(Path("older.pak"), {{"c.txt", other, EntryCompression::Deflate, January2024}}).Ok());
    ASSERT_TRUE(WritePack(Path("older.pak"), entries).Ok());

    const Bytes fresh = ReadFile(Path("fresh.pak"));
    // Without this, three unreadable files would compare equal as empty vectors.
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(ReadFile(Path("junk.pak")), fresh);
    EXPECT_EQ(ReadFile(Path("older.pak")), fresh);
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"config", "data", "fresh.pak", "junk.pak", "older.pak"}));
}

TEST_F(PackWriterTest, AFailedWriteNamesWhatFailedAndLeavesNoPack) {
    const Bytes walnut = Text("walnut");
    struct Case {
        const char* what;
        std::string path;
        std::vector<PackEntry> entries;
        std::vector<std::string> named;  // what the failure must mention
    } cases[] = {
        {"a folder that does not exist",
         Path("missing/frame.pak"),
         {{"a.txt", walnut, EntryCompression::Deflate, January2024}},
         {Path("missing/frame.pak")}},
        {"two entries of one name",
         Path("twice.pak"),
         {{"a.txt", walnut, EntryCompression::Deflate, January2024},
          {"a.txt", walnut, EntryCompression::Deflate, January2024}},
         {"a.txt", Path("twice.pak")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackWriteResult written = WritePack(c.path, c.entries);
        ASSERT_FALSE(written.Ok());
        for (const std::string& name : c.named)
            EXPECT_NE(written.failure.find(name), std::string::npos) << written.failure;
        EXPECT_FALSE(fs::exists(c.path));
    }
    // Neither the missing folder nor a temporary file may appear; config and data are the
    // sandbox's own.
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"config", "data"}));
}

TEST_F(PackWriterTest, NoEntriesLeaveNoFileWhereAPackWas) {
    const Bytes walnut = Text("walnut");
    ASSERT_TRUE(WritePack(Path("frame.pak"), {{"a.txt", walnut, EntryCompression::Deflate, January2024}}).Ok());
    // Shows that the pack existed, so its absence at the end proves the empty write removed it.
    ASSERT_TRUE(fs::exists(Path("frame.pak")));
    EXPECT_TRUE(WritePack(Path("frame.pak"), {}).Ok());
    EXPECT_FALSE(fs::exists(Path("frame.pak")));
}

}  // namespace
}  // namespace pack_writer
