/*
 * Checks pack archives from opening to reading, with zip files built in memory and written to a
 * sandbox. An opened archive joins a chain that is searched newest first, and an entry is then
 * read either through a PackStream, which occupies one of seven numbered slots, or through a
 * LocatedEntry, which needs neither a slot nor an open archive. Chain, slots, name list and last
 * error are shared by the whole program, so each test ends by closing all archives. Much of the
 * work goes into refusals: damaged archives, sizes that cannot be true and streams that outlive
 * their archive.
 */
#include "archive/pack_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program/settings.h"
#include "support/sandbox.h"
#include "unit/archive/zip_builder.h"

namespace {

using namespace archive;
using ziptest::BuildZip;
using ziptest::Bytes;
using ziptest::ToBytes;
using ziptest::ZipArchive;
using ziptest::ZipEntry;

class PackArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        program::Settings().installFolder = sandbox.Root().string() + "/";
        std::filesystem::create_directories(sandbox.Root() / "Packs");
        // Refusals are expected here, so they are kept off standard error; their text is still
        // read through LastArchiveError.
        SetArchiveErrorReporting(ArchiveErrorReporting::Silent);
    }
    void TearDown() override {
        // Closes the archives, and streams left open on them, while the sandbox still exists.
        // Without it the next test would start with a chain that is not empty.
        CloseAllPackArchives();
        SetArchiveErrorReporting(ArchiveErrorReporting::StandardError);
    }

    void Write(const Bytes& bytes, const std::string& file) {
        std::ofstream out(sandbox.Path("Packs/" + file), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the archive and adds it to the chain. Calling it again under another file name stacks
    // a newer archive on top. The result is that of the opening, so a test of a refusal can use it
    // too.
    bool Open(const ZipArchive& zip, const std::string& file = "test.pak") {
        Write(BuildZip(zip), file);
        return OpenPackArchive("Packs", file);
    }
    // The entry read whole in one call, as the program reads it; nothing when it does not open.
    std::optional<Bytes> ReadEntry(const std::string& name) {
        PackStream stream = OpenPackEntry(name);
        if (!stream.IsOpen()) return std::nullopt;
        Bytes bytes(stream.Size());
        // Cut to the count delivered, so a short read shows up as a shorter result and not as
        // trailing zeros.
        bytes.resize(stream.Read(bytes.data(), bytes.size()));
        return bytes;
    }

    testsupport::Sandbox sandbox;
};

ZipEntry Stored(const std::string& name, const std::string& text) { return {.name = name, .data = ToBytes(text)}; }
ZipEntry Deflated(const std::string& name, Bytes data) {
    return {.name = name, .data = std::move(data), .deflate = true};
}
// Makes lines that repeat enough to deflate well. The text depends on nothing but the line number,
// so a shorter text is the beginning of a longer one: Text(10) equals the first ten bytes of
// Text(3000), which the tests on moved streams and shortened data rely on.
Bytes Text(std::size_t size) {
    Bytes out;
    for (std::size_t i = 0; out.size() < size; ++i) {
        std::string line = "frame " + std::to_string(i) + " of the walnut group, mitred corners\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(size);
    return out;
}

TEST_F(PackArchiveTest, ArchivesAreOpenedOrRefusedAsAWhole) {
    ZipEntry deflated = Deflated("b.txt", Text(3000));
    ZipEntry method12 = Stored("c.bin", "x");
    // Only the method number is changed; the data stays as it is. A single such entry is enough to
    // have the whole archive refused.
    method12.method = 12;
    ZipArchive noLocalHeader{.entries = {Stored("a.txt", "a")}, .prefix = ToBytes("MZ junk")};
    // Several cases come in pairs around a limit. The end record is 22 bytes long, so with a
    // comment of 4073 bytes it begins 4095 bytes before the end of the file and is found, and with
    // 4074 it begins 4096 bytes before the end and is not. Names pass at 511 bytes and are refused
    // at 512.
    struct Case {
        const char* what;
        Bytes file;
        const char* refusal;  // part of the reason given; nullptr when the archive opens
    } cases[] = {
        {"a 4073-byte comment", BuildZip({.entries = {Stored("a.txt", "a")}, .comment = std::string(4073, 'c')}),
         nullptr},
        {"a 4074-byte comment", BuildZip({.entries = {Stored("a.txt", "a")}, .comment = std::string(4074, 'c')}),
         "no end of central directory record"},
        {"one method-12 entry beside stored and deflated ones",
         BuildZip({.entries = {Stored("a.txt", "a"), deflated, method12}}), "compression method 12"},
        {"a 511-byte name", BuildZip({.entries = {Stored("a.txt", "a"), Stored(std::string(511, 'n'), "n")}}), nullptr},
        {"a 512-byte name", BuildZip({.entries = {Stored("a.txt", "a"), Stored(std::string(512, 'n'), "n")}}),
         "a name of 512 bytes"},
        {"no local header at the start", BuildZip(noLocalHeader), "does not begin with a local file header"},
        {"no entries at all", BuildZip({}), "does not begin with a local file header"},
        // Refused on the count itself, before a directory of that size is allocated.
        {"more entries than the file can hold", BuildZip({.entries = {Stored("a.txt", "a")}, .entryCount = 65535}),
         "claims 65535 entries"},
        {"shorter than an end record", ToBytes("PK\x03\x04 a.txt"), "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opens = c.refusal == nullptr;
        Write(c.file, "case.pak");
        EXPECT_EQ(OpenPackArchive("Packs", "case.pak"), opens);
        EXPECT_EQ(OpenArchiveChain().Count(), opens ? 1 : 0);
        if (!opens) {
            EXPECT_NE(LastArchiveError().find(c.refusal), std::string::npos) << LastArchiveError();
        }
        // A refused archive hides even its good entries.
        EXPECT_EQ(ReadEntry("a.txt").has_value(), opens);
        // Empties the chain, so that the count in the next case starts from zero, and lets
        // case.pak be written afresh.
        CloseAllPackArchives();
    }
}

TEST_F(PackArchiveTest, MissingArchiveLeavesTheChainAsItWas) {
    ASSERT_TRUE(Open({.entries = {Stored("a.txt", "a")}}));
    EXPECT_FALSE(OpenPackArchive("Packs", "absent.pak"));
    EXPECT_NE(LastArchiveError().find("absent.pak"), std::string::npos);
    // The failed opening neither adds a link to the chain nor drops the archive that was open
    // before.
    EXPECT_EQ(OpenArchiveChain().Count(), 1);
    EXPECT_EQ(ReadEntry("a.txt"), ToBytes("a"));
}

TEST_F(PackArchiveTest, LookupIgnoresCaseAndTakesTheNewestArchiveFirst) {
    ASSERT_TRUE(Open({.entries = {Stored("main_bg.png", "old"), Stored("only_old.png", "kept")}}, "old.pak"));
    ASSERT_TRUE(
        Open({.entries = {Stored("exit.png", "e"), Deflated("main_bg.png", ToBytes("new new new new"))}}, "new.pak"));
    // Both archives hold this name, and the one opened last answers. The request in capitals also
    // shows that case is ignored.
    EXPECT_EQ(ReadEntry("MAIN_BG.PNG"), ToBytes("new new new new"));
    // The newer archive lacks this name, so the search goes on to the older one.
    EXPECT_EQ(ReadEntry("Only_Old.png"), ToBytes("kept"));
    EXPECT_EQ(ReadEntry("missing.png"), std::nullopt);
    PackStream missing = OpenPackEntry("missing.png");
    EXPECT_FALSE(missing.IsOpen());
    // Number 0 means that the stream holds no slot; slots are counted from 1.
    EXPECT_EQ(missing.Number(), 0);
    EXPECT_EQ(missing.Size(), 0u);
}

TEST_F(PackArchiveTest, WithinOneArchiveTheDirectoryIsWalkedInNameHashOrder) {
    // "A.PNG" and "a.png" are one name to the lookup; the directory is sorted by hash, so
    // the entry with the smaller hash answers whichever was written first.
    std::uint32_t upper = PackNameHash("A.PNG"), lower = PackNameHash("a.png");
    // With equal hashes the order in the directory would not be settled by the hash, and the
    // expectation below would mean nothing.
    ASSERT_NE(upper, lower);
    ASSERT_TRUE(Open({.entries = {Stored("A.PNG", "upper"), Stored("a.png", "lower")}}));
    // The request is spelled like the second entry, yet the hash order decides and not the exact
    // spelling. Both entries match without regard to case, so the first one met is taken.
    EXPECT_EQ(ReadEntry("a.png"), ToBytes(upper < lower ? "upper" : "lower"));
}

TEST(PackNameHash, FollowsTheSignedByteRecurrence) {
    EXPECT_EQ(PackNameHash(""), 0u);
    // A single character is not reduced; the remainder first shows with the second one.
    EXPECT_EQ(PackNameHash("a"), 97u);
    EXPECT_EQ(PackNameHash("ab"), 5u);             // (97 * 256 + 98) mod 997
    EXPECT_EQ(PackNameHash("\xff"), 0xFFFFFFFFu);  // one character: its signed value
    // The literal is split because "\xffa" would be read as one long hexadecimal escape. In 32
    // bits 0xFFFFFFFF * 256 leaves 0xFFFFFF00.
    EXPECT_EQ(PackNameHash("\xff"
                           "a"),
              807u);  // (0xFFFFFF00 + 97) mod 997 in 32 bits
}

TEST_F(PackArchiveTest, SevenStreamsAtMostOnTheLowestFreeSlot) {
    ASSERT_TRUE(Open({.entries = {Stored("a.txt", "abc")}}));
    std::vector<PackStream> open;
    for (int expected = 1; expected <= 7; ++expected) {
        // The vector moves its streams as it grows, so the slots have to stay taken through those
        // moves.
        open.push_back(OpenPackEntry("a.txt"));
        EXPECT_EQ(open.back().Number(), expected);
        EXPECT_EQ(open.back().Size(), 3u);
    }
    // Running out of slots is reported by a stream that is not open, with the reason in the last
    // error.
    PackStream eighth = OpenPackEntry("a.txt");
    EXPECT_FALSE(eighth.IsOpen());
    EXPECT_EQ(eighth.Number(), 0);
    EXPECT_EQ(eighth.Size(), 0u);
    EXPECT_NE(LastArchiveError().find("all seven pack streams are in use"), std::string::npos) << LastArchiveError();

    // Index 4 holds slot 5 and index 2 holds slot 3. The higher one is freed first, so the next
    // opening shows that the lowest free slot is chosen and not the one freed first.
    open[4].Close();
    open[2].Close();
    EXPECT_FALSE(PackStreamSlotInUse(3));
    // The temporary stream ends with this statement, and its slot 3 is free for the next opening.
    EXPECT_EQ(OpenPackEntry("a.txt").Number(), 3);  // and freed again at once
    PackStream reopened = OpenPackEntry("a.txt");
    EXPECT_EQ(reopened.Number(), 3);
    // Slot 3 is now held by the reopened stream, which leaves 5 as the only free one.
    EXPECT_EQ(OpenPackEntry("a.txt").Number(), 5);

    std::uint8_t byte = 0;
    // Slot 3 is in use again by another stream, but the closed stream does not read from it.
    EXPECT_EQ(open[2].Read(&byte, 1), 0u);  // closed
    EXPECT_EQ(open[2].Number(), 0);
    EXPECT_EQ(open[3].Read(&byte, 0), 0u);  // nothing asked
    EXPECT_EQ(eighth.Read(&byte, 1), 0u);   // never opened
    EXPECT_EQ(open[3].Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
    // Numbers outside 1 to 7 are answered with false, so a caller may ask about the 0 of a stream
    // that is not open.
    EXPECT_FALSE(PackStreamSlotInUse(0));
    EXPECT_FALSE(PackStreamSlotInUse(8));
}

TEST_F(PackArchiveTest, AStreamFreesItsSlotWhenItGoesAndMovesWithoutFreeingIt) {
    ASSERT_TRUE(Open({.entries = {Deflated("a.txt", Text(3000)), Stored("b.txt", "bcd")}}));
    {
        PackStream first = OpenPackEntry("a.txt");
        PackStream second = OpenPackEntry("b.txt");
        EXPECT_TRUE(PackStreamSlotInUse(1));
        EXPECT_TRUE(PackStreamSlotInUse(2));
    }
    // Leaving the block destroyed both streams without a call of Close, and that alone freed their
    // slots.
    EXPECT_FALSE(PackStreamSlotInUse(1));
    EXPECT_FALSE(PackStreamSlotInUse(2));

    PackStream moved = OpenPackEntry("a.txt");
    PackStream taker(std::move(moved));
    // A stream moved from is left closed and without a number, so when it is destroyed later it
    // cannot free the slot its successor holds.
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Number(), 0);
    moved = PackStream();  // assigning an empty stream over an empty one frees nothing
    EXPECT_TRUE(PackStreamSlotInUse(1));
    Bytes start(10);
    EXPECT_EQ(taker.Read(start.data(), start.size()), 10u);
    EXPECT_EQ(start, Text(10));

    // Assigning over an open stream frees its slot; the stream assigned from keeps reading
    // where it was.
    PackStream other = OpenPackEntry("b.txt");
    // Slot 1 is still held by taker, so this one gets 2, which makes clear below which slot is
    // freed and which is kept.
    ASSERT_EQ(other.Number(), 2);
    other = std::move(taker);
    EXPECT_FALSE(PackStreamSlotInUse(2));
    EXPECT_EQ(other.Number(), 1);
    // 10 bytes were read before the move, and these 2990 complete the 3000. They match only if the
    // state of the inflater moved along with the stream.
    Bytes rest(2990);
    EXPECT_EQ(other.Read(rest.data(), rest.size()), 2990u);
    start.insert(start.end(), rest.begin(), rest.end());
    EXPECT_EQ(start, Text(3000));
}

TEST_F(PackArchiveTest, EntriesComeBackWholeInOneRead) {
    Bytes noise = ziptest::NoiseBytes(6000);  // deflate cannot shrink it: six input buffers
    // The data is not deflated although the method says 8. Since compressed and uncompressed size
    // are equal, it is to be read as it stands: the sizes decide here.
    ZipEntry sameSizes = Stored("same.bin", "method 8 but equal sizes");
    sameSizes.method = 8;
    ZipEntry localExtra = Deflated("extra.txt", Text(900));
    localExtra.localExtra = std::string(13, 'x');  // only the local header's lengths place the data
    ASSERT_TRUE(Open({.entries = {Deflated("text.txt", Text(50000)), Deflated("noise.bin", noise), sameSizes,
                                  localExtra, Stored("empty.txt", "")}}));
    // Guards the test itself. Only an entry that needs the input buffer refilled several times
    // checks the refilling, so the compressed size must exceed five buffers.
    for (const PackEntry& entry : OpenArchiveChain().newest->directory) {
        if (entry.name == "noise.bin") {
            EXPECT_GT(entry.compressedSize, 5 * PackInputBufferSize);
        }
    }
    EXPECT_EQ(ReadEntry("text.txt"), Text(50000));
    EXPECT_EQ(ReadEntry("noise.bin"), noise);
    EXPECT_EQ(ReadEntry("same.bin"), ToBytes("method 8 but equal sizes"));
    EXPECT_EQ(ReadEntry("extra.txt"), Text(900));
    // An empty entry opens and gives no bytes, which differs from the missing value returned for
    // an entry that does not open.
    EXPECT_EQ(ReadEntry("empty.txt"), Bytes());
}

// Entries located on this thread are read on others at once, each through its own
// descriptor, after the archives are closed, and give the bytes of the one-thread read.
TEST_F(PackArchiveTest, LocatedEntriesReadOnOtherThreadsAsAWholeRead) {
    Bytes noise = ziptest::NoiseBytes(6000);
    ZipEntry localExtra = Deflated("extra.txt", Text(900));
    localExtra.localExtra = std::string(13, 'x');
    ASSERT_TRUE(Open({.entries = {Stored("old.txt", "older archive")}}, "old.pak"));
    ASSERT_TRUE(Open({.entries = {Deflated("text.txt", Text(50000)), Deflated("noise.bin", noise), localExtra,
                                  Stored("empty.txt", ""), Stored("digits.txt", "0123456789")}}));
    // The list covers deflated, stored and empty entries, a request in other letter case, and one
    // entry that only the older archive has.
    const std::vector<std::string> names = {"text.txt", "NOISE.BIN", "extra.txt", "empty.txt", "digits.txt", "old.txt"};
    std::vector<Bytes> expected;
    std::vector<LocatedEntry> located;
    for (const std::string& name : names) {
        // The expected bytes are read on this thread while the archives are open; the other ways
        // of reading are then held against them.
        expected.push_back(ReadWholePackEntry(name).value());
        std::optional<LocatedEntry> entry = LocatePackEntry(name);
        ASSERT_TRUE(entry.has_value()) << name;
        EXPECT_EQ(entry->Size(), expected.back().size());
        located.push_back(std::move(*entry));
    }
    // Neither the whole reads nor the locating keeps a slot, so the limit of seven streams does
    // not apply to located entries.
    for (int slot = 1; slot <= PackStreamCount; ++slot) EXPECT_FALSE(PackStreamSlotInUse(slot));
    EXPECT_FALSE(LocatePackEntry("missing.txt").has_value());
    // Closed before the first threaded read, so what a located entry needs must already be its
    // own.
    CloseAllPackArchives();

    std::vector<std::future<Bytes>> reads;
    for (const LocatedEntry& entry : located) {
        // The lambda refers to an element of located, so that vector must not change until every
        // future has been collected. std::launch::async makes each read run on a thread of its own
        // and not in get().
        reads.push_back(std::async(std::launch::async, [&entry] { return entry.Read(); }));
    }
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(reads[i].get(), expected[i]) << names[i];
    // Read into memory that held something else, longer or shorter: the same bytes.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Starts from an empty buffer, one half as long and one 100 bytes too long. ReadInto must
        // therefore both grow and shrink the buffer, and none of the 0xAB filler may remain.
        for (std::size_t held : {std::size_t{0}, expected[i].size() / 2, expected[i].size() + 100}) {
            Bytes bytes(held, 0xAB);
            located[i].ReadInto(bytes);
            EXPECT_EQ(bytes, expected[i]) << names[i] << " into " << held << " bytes";
        }
    }
    LocatedEntry moved = std::move(located.front());
    EXPECT_TRUE(located.front().Read().empty());  // a moved-from entry reads nothing
    EXPECT_EQ(moved.Read(), expected.front());
}

// A pack cut short after its entry was located (written over in place) reads what is left,
// zeros after it, whatever the memory read into held.
TEST_F(PackArchiveTest, ALocatedEntryOfAPackCutShortReadsZerosForWhatIsGone) {
    const std::string text(4000, 'w');
    // Stored and not deflated, so that the text can be found in the raw file below.
    ASSERT_TRUE(Open({.entries = {Stored("walnut.txt", text)}}));
    std::optional<LocatedEntry> located = LocatePackEntry("walnut.txt");
    ASSERT_TRUE(located.has_value());
    CloseAllPackArchives();
    const std::string pack = sandbox.Path("Packs/test.pak");
    std::ifstream in(pack, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The run of 4000 equal letters occurs nowhere but in the entry's data, so its position is
    // where that data begins.
    const std::size_t dataStart = bytes.find(text);
    ASSERT_NE(dataStart, std::string::npos);
    // Keeps the first 1000 bytes of the entry. The other 3000 and the whole central directory are
    // gone, so the read has to work from what was learned when the entry was located.
    std::filesystem::resize_file(pack, dataStart + 1000);

    Bytes expected(text.size(), 0);
    std::fill_n(expected.begin(), 1000, 'w');
    EXPECT_EQ(located->Read(), expected);
    // Filled with 0xAB, because a buffer that held zeros already could not show whether the
    // missing part is really cleared.
    Bytes reused(text.size(), 0xAB);
    located->ReadInto(reused);
    EXPECT_EQ(reused, expected);
}

TEST_F(PackArchiveTest, StoredReadPastTheEndReadsNothingAndDoesNotMove) {
    ASSERT_TRUE(Open({.entries = {Stored("digits.txt", "0123456789")}}));
    PackStream stream = OpenPackEntry("digits.txt");
    ASSERT_TRUE(stream.IsOpen());
    std::string out(10, '.');
    EXPECT_EQ(stream.Read(out.data(), 4), 4u);
    // Six bytes are left and seven are asked for. The read delivers none of them, and does not
    // hand over the six it has.
    EXPECT_EQ(stream.Read(out.data() + 4, 7), 0u);
    EXPECT_NE(LastArchiveError().find("would pass the end of entry digits.txt"), std::string::npos);
    // The dots are untouched, so the refused read wrote nothing to the buffer.
    EXPECT_EQ(out, "0123......");
    // Asking for exactly what is left succeeds and continues at the digit 4, which shows that the
    // refused read did not move the position.
    EXPECT_EQ(stream.Read(out.data() + 4, 6), 6u);
    EXPECT_EQ(out, "0123456789");
    EXPECT_EQ(stream.Read(out.data(), 1), 0u);
}

TEST_F(PackArchiveTest, StreamsOnOneArchiveInterleave) {
    // Two deflated entries and a stored one, of different lengths, so the streams end in different
    // rounds and the others must carry on undisturbed.
    Bytes first = Text(20000), second = ziptest::NoiseBytes(9000, 7), third = Text(5000);
    ASSERT_TRUE(Open(
        {.entries = {
             Deflated("first.txt", first), Deflated("second.bin", second), {.name = "third.txt", .data = third}}}));
    PackStream streams[] = {OpenPackEntry("first.txt"), OpenPackEntry("second.bin"), OpenPackEntry("third.txt")};
    const Bytes* expected[] = {&first, &second, &third};
    Bytes got[3];
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < 3; ++i) {
            // The last piece is cut to what is left, since a stored entry gives nothing at all
            // when asked for too much. For 5000 bytes this means seven pieces of 700 and one of
            // 100.
            std::size_t piece = std::min<std::size_t>(700, expected[i]->size() - got[i].size());
            if (piece == 0) continue;
            std::vector<std::uint8_t> buffer(piece);
            ASSERT_EQ(streams[i].Read(buffer.data(), piece), piece);
            got[i].insert(got[i].end(), buffer.begin(), buffer.end());
            progress = true;
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], *expected[i]) << "stream " << streams[i].Number();
}

TEST_F(PackArchiveTest, DamagedDeflateDataEndsTheReadAtOnce) {
    Bytes data = Text(40000);
    Bytes deflated = ziptest::RawDeflate(data);
    Bytes half(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(deflated.size() / 2));
    Bytes flipped = deflated;
    flipped[0] = 0xFF;  // a final block of the reserved type: an error at the first byte
    // Inflates to 1000 bytes, while the entry claims the 40000 of the full text. The stream ends
    // properly, only too early.
    Bytes shorter = ziptest::RawDeflate(Text(1000));
    struct Case {
        const char* what;
        ZipEntry entry;
        std::size_t mostDelivered;  // the read gives at most this much
        bool exactPrefix;           // what it gives is the start of the data
    } cases[] = {
        {"an invalid block type", {.name = "e.txt", .data = data, .payload = flipped}, 0, true},
        {"compressed bytes that run out", {.name = "e.txt", .data = data, .payload = half}, data.size() - 1, true},
        // The inflater goes on into the directory's bytes; they inflate to garbage or fail.
        {"a compressed size past the end of the file",
         {.name = "e.txt", .data = data, .payload = half, .compressedSize = 10'000'000},
         data.size(),
         false},
        {"a deflate stream shorter than its entry", {.name = "e.txt", .data = data, .payload = shorter}, 1000, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The payloads are given ready made, so the method is set by hand to have them treated as
        // deflated.
        c.entry.method = 8;
        ASSERT_TRUE(Open({.entries = {c.entry}}));
        PackStream stream = OpenPackEntry("e.txt");
        ASSERT_TRUE(stream.IsOpen());
        // The size comes from what the entry claims and is the same in all four cases, whatever
        // the payload really yields.
        ASSERT_EQ(stream.Size(), data.size());
        // The filler marks what the read did not touch, and the check further down looks for it
        // after the delivered bytes.
        Bytes out(data.size(), 0xAB);
        std::size_t delivered = stream.Read(out.data(), out.size());
        stream.Close();
        // Read whole, on this thread or on another, the entry gives what the stream gave, zeros
        // after it.
        std::optional<LocatedEntry> located = LocatePackEntry("e.txt");
        ASSERT_TRUE(located.has_value());
        Bytes whole(data.size(), 0);
        std::copy_n(out.begin(), delivered, whole.begin());
        EXPECT_EQ(std::async(std::launch::async, [&] { return located->Read(); }).get(), whole);
        // Longer than the entry and holding another filler, so both a buffer that is not shortened
        // and a tail that is not cleared would show.
        Bytes reused(data.size() + 10, 0xCD);
        located->ReadInto(reused);
        EXPECT_EQ(reused, whole);  // nothing of what the memory held is left
        EXPECT_EQ(ReadWholePackEntry("e.txt"), whole);
        EXPECT_LE(delivered, c.mostDelivered);
        if (c.exactPrefix) {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(delivered), data.begin()));
        }
        // A stream leaves the rest of the caller's buffer alone, whereas a whole read fills the
        // rest with zeros.
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(delivered), out.end(),
                                [](std::uint8_t b) { return b == 0xAB; }));
        EXPECT_FALSE(LastArchiveError().empty());
        CloseAllPackArchives();
    }
}

TEST_F(PackArchiveTest, EntriesThatCannotBeTrueAreRefusedAtOpen) {
    // The archive's size is known only once it is written; the size fields have fixed widths.
    // A stored padding entry makes the archive large enough (over 256 MiB / 1032) for the
    // 256 MiB limit to be the one that bites.
    auto withSizes = [](std::optional<std::uint32_t> uncompressed, bool padded) {
        ZipEntry entry = Deflated("big.bin", Text(4000));
        entry.uncompressedSize = uncompressed;
        ZipArchive zip{.entries = {entry}};
        if (padded) zip.entries.push_back({.name = "pad.bin", .data = Bytes(300'000, 0)});
        return zip;
    };
    // Measured with the true size in the field. Replacing the number does not change the length of
    // the file, so the limit computed from it still holds for the cases below.
    const auto smallSize = static_cast<std::uint32_t>(BuildZip(withSizes(std::nullopt, false)).size());
    constexpr std::uint32_t mebibytes256 = 256u << 20;
    // The offset points far beyond this small file. Nothing looks at it until the entry itself is
    // opened.
    ZipEntry pastEnd = Stored("big.bin", "abc");
    pastEnd.localHeaderOffset = 1'000'000;
    struct Case {
        const char* what;
        ZipArchive zip;
        bool opens;
    } cases[] = {
        // clang-format off
        {"1032 times the archive size", withSizes(smallSize * 1032, false), true},
        {"one byte more than 1032 times the archive size", withSizes(smallSize * 1032 + 1, false), false},
        {"256 MiB in a large archive", withSizes(mebibytes256, true), true},
        {"one byte more than 256 MiB in a large archive", withSizes(mebibytes256 + 1, true), false},
        {"a local header past the end of the file", {.entries = {pastEnd}}, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The archive as a whole opens in every case; the refusal comes later and concerns the
        // single entry.
        ASSERT_TRUE(Open(c.zip));
        PackStream stream = OpenPackEntry("big.bin");
        EXPECT_EQ(stream.IsOpen(), c.opens) << LastArchiveError();
        // Locating applies the same limits as opening a stream, so both ways must agree.
        EXPECT_EQ(LocatePackEntry("big.bin").has_value(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(stream.Size(), 0u);
            EXPECT_FALSE(PackStreamSlotInUse(1));  // a refused entry leaves its slot free
        }
        stream.Close();
        CloseAllPackArchives();
    }
}

TEST_F(PackArchiveTest, NamesAreComparedOnTheirFirst128Bytes) {
    std::string name200;
    // Runs through the alphabet again and again, so a cut at another place would compare different
    // letters.
    for (int i = 0; name200.size() < 200; ++i) name200 += static_cast<char>('a' + i % 26);
    // 127 ASCII bytes and then a two-byte character across the limit: the cut falls before it.
    std::string split = std::string(127, 'q') +
                        "\xc3\xa9"
                        "tail.png";
    ASSERT_TRUE(Open({.entries = {Stored(name200, "long"), Stored(split, "split")}}));
    struct Case {
        std::string request;
        std::optional<Bytes> result;
    } cases[] = {
        {name200.substr(0, 128), ToBytes("long")},
        {name200, ToBytes("long")},
        {name200.substr(0, 128) + "something else", ToBytes("long")},
        {name200.substr(0, 127), std::nullopt},
        {std::string(127, 'Q'), ToBytes("split")},
        {split, ToBytes("split")},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadEntry(c.request), c.result) << c.request.size() << " bytes";
}

TEST_F(PackArchiveTest, ListArchiveNamesSortsTheNewestArchiveWithoutRegardToCase) {
    // Without an open archive the list is simply empty.
    ListArchiveNames();
    EXPECT_EQ(EntryNameList().count, 0);
    ASSERT_TRUE(Open({.entries = {Stored("other.png", "o")}}, "old.pak"));
    ASSERT_TRUE(Open({.entries = {Stored("birch.png", "b"), Stored("Ash.png", "a"), Stored("cedar.png", "c")}}));
    ListArchiveNames();
    // Only the three names of the archive opened last are listed; other.png of the older one is
    // absent.
    ASSERT_EQ(EntryNameList().count, 3);
    EXPECT_STREQ(EntryNameList().Row(0), "Ash.png");
    EXPECT_STREQ(EntryNameList().Row(1), "birch.png");
    EXPECT_STREQ(EntryNameList().Row(2), "cedar.png");
    CloseAllPackArchives();
    ListArchiveNames();
    EXPECT_EQ(EntryNameList().count, 0);
    EXPECT_STREQ(EntryNameList().Row(0), "");
}

TEST_F(PackArchiveTest, ListOfMoreThan1000EntriesKeepsTheFirst1000InOrder) {
    ZipArchive zip;
    // 1005 entries written in falling order. The first 1000 of the file would be F1004 down to
    // F0005, so the expected F0000 to F0999 show that the names are put in order before the list
    // is cut.
    for (int i = 1004; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.png", i);
        zip.entries.push_back(Stored(name, ""));
    }
    ASSERT_TRUE(Open(zip));
    ListArchiveNames();
    ASSERT_EQ(EntryNameList().count, 1000);
    EXPECT_STREQ(EntryNameList().Row(0), "F0000.png");
    EXPECT_STREQ(EntryNameList().Row(999), "F0999.png");
}

TEST_F(PackArchiveTest, ClosingAllArchivesClosesStreamsLeftOpen) {
    ASSERT_TRUE(Open({.entries = {Deflated("a.txt", Text(3000))}}));
    PackStream stream = OpenPackEntry("a.txt");
    ASSERT_EQ(stream.Number(), 1);
    // The stream object is still alive here and loses its slot all the same, so the later calls on
    // it must find it closed.
    CloseAllPackArchives();
    EXPECT_FALSE(PackStreamSlotInUse(1));
    EXPECT_FALSE(stream.IsOpen());
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(OpenArchiveChain().Count(), 0);

    // The slot's next opening is not the old stream's: reading or freeing the old one leaves it be.
    ASSERT_TRUE(Open({.entries = {Stored("b.txt", "b")}}));
    // Takes slot 1 again, the number the old stream had, so a stream known by its number alone
    // would now reach the wrong entry.
    PackStream later = OpenPackEntry("b.txt");
    ASSERT_EQ(later.Number(), 1);
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    stream.Close();
    EXPECT_TRUE(later.IsOpen());
    // The one byte is still there to be read, so the old stream's attempt did not advance this
    // one.
    EXPECT_EQ(later.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'b');
}

}  // namespace
