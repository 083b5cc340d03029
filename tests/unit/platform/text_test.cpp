// The shared text rules: the two byte-limit cuts side by side (they differ only around
// malformed bytes), where the last characters begin, and ASCII-only case folding.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// Written with std::string so embedded bytes and lengths are exact.
using Text = std::string;

// Both rules keep the limit when the byte there is no continuation byte. Otherwise Utf8CutPoint's
// values step back to the nearest byte that is none, whatever it is, while the other rule's move
// just to a lead byte at most three back whose sequence crosses the limit. In "ab" plus 0x80 with
// limit 2, the first gives 1, before the 'b'; the second finds no lead and stays at 2.
TEST(Utf8Cut, BothRulesKeepWholeCharactersAndDifferOnlyAroundStrayBytes) {
    struct Case {
        const char* what;
        // Some literals are written in two pieces because a hex escape swallows every hex digit
        // after it: \xAC followed directly by b would be read as one escape.
        Text text;
        std::size_t maxBytes;
        std::size_t cutPoint;    // Utf8CutPoint
        std::size_t byLeadByte;  // Utf8CutPointByLeadByte
    } cases[] = {
        {"empty, limit 0", "", 0, 0, 0},
        {"empty, limit 5", "", 5, 0, 0},
        {"ASCII, limit 0", "abc", 0, 0, 0},
        {"ASCII, shorter limit", "abc", 2, 2, 2},
        {"ASCII, exact limit", "abc", 3, 3, 3},
        {"ASCII, longer limit", "abc", 10, 3, 3},
        {"two-byte character cut in the middle", "a\xC3\xA9", 2, 1, 1},
        {"two-byte character, exact limit", "a\xC3\xA9", 3, 3, 3},
        // clang-format off
        {"three-byte character after its first byte", "a\xE2\x82\xAC" "b", 2, 1, 1},
        {"three-byte character after its second byte", "a\xE2\x82\xAC" "b", 3, 1, 1},
        {"three-byte character ends at the limit", "a\xE2\x82\xAC" "b", 4, 4, 4},
        {"four-byte character after one byte", "a\xF0\x9F\x96\xBC" "b", 2, 1, 1},
        {"four-byte character after three bytes", "a\xF0\x9F\x96\xBC" "b", 4, 1, 1},
        {"four-byte character ends at the limit", "a\xF0\x9F\x96\xBC" "b", 5, 5, 5},
        // clang-format on
        {"limit 0 before a character", "\xC3\xA9", 0, 0, 0},
        {"a limit inside the first character", "\xE2\x82\xAC", 2, 0, 0},
        {"overlong lead 0xC0 counts as a two-byte lead", "a\xC0\x80", 2, 1, 1},
        {"lead 0xF8 counts as a four-byte lead", "\xF8\x80\x80\x80\x80", 3, 0, 0},
        {"Windows-1252 letter before ASCII at the limit", "caf\xE9s", 4, 4, 4},
        {"Windows-1252 letter and symbol across the limit", "caf\xE9\xA9", 4, 3, 3},
        // clang-format off
        {"sequence truncated, the limit after it", "a\xE2\x82" "b", 3, 3, 3},
        {"sequence truncated, the limit inside it", "a\xE2\x82" "b", 2, 1, 1},
        // clang-format on
        // Where the rules part: a continuation byte that no lead byte within reach explains.
        {"Windows-1252 symbol after ASCII at the limit", "ab\x80", 2, 1, 2},
        {"only continuation bytes", "\x80\x80\x80", 2, 0, 2},
        {"a run of continuation bytes longer than three", "a\x80\x80\x80\x80\x80", 5, 0, 5},
        {"a complete character followed by a stray byte", "\xC3\xA9\xA9x", 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8CutPoint(c.text, c.maxBytes), c.cutPoint);
        EXPECT_EQ(Utf8CutPointByLeadByte(c.text, c.maxBytes), c.byLeadByte);
    }
}

TEST(Utf8Cut, NeverPassesTheLimitOrTheText) {
    // Every limit over texts mixing all lengths of character and stray bytes.
    const Text texts[] = {
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xBC"
        "z",
        "\x80\xE9\xA9\xC3\xF0\x9F"
        "b\x80\x80\x80\x80"};
    for (const Text& text : texts) {
        // The loop goes one past the size, so it covers a limit equal to the length as well as one
        // beyond it.
        for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
            SCOPED_TRACE(limit);
            for (std::size_t cut : {Utf8CutPoint(text, limit), Utf8CutPointByLeadByte(text, limit)}) {
                EXPECT_LE(cut, std::min(limit, text.size()));
            }
            // Both only ever move back from a limit inside a character.
            if (limit < text.size() && (static_cast<unsigned char>(text[limit]) & 0xC0) != 0x80) {
                // Here the byte at the limit starts a character or stands alone, so nothing is
                // split and the limit must come back unchanged. In the first text that holds for
                // limit 1, at 0xC3, but not for limit 2, at 0xA9. The size test comes first
                // because text[limit] has to exist.
                EXPECT_EQ(Utf8CutPoint(text, limit), limit);
                EXPECT_EQ(Utf8CutPointByLeadByte(text, limit), limit);
            }
        }
    }
}

// A sequence counts as one character when all its continuation bytes are there; otherwise its
// bytes count singly. So "ab" plus 0xE2 0x82 has four characters, and its last one starts at 3.
// Lead bytes are judged differently from the cuts above: 0xF8 passes for a four-byte lead there
// and for a lone byte here.
TEST(StartOfLastCharacters, CountsWellFormedSequencesAndEveryOtherByteAsOne) {
    struct Case {
        const char* what;
        Text text;
        std::size_t count;
        // A byte offset, while the count is in characters. In "caf\xC3\xA9.png" the last four
        // start at 5 and the last five at 3, since the fifth takes two bytes. Count 0 gives the
        // text's size, and a count beyond the text gives 0.
        std::size_t start;
    } cases[] = {
        {"empty, count 0", "", 0, 0},
        {"empty", "", 3, 0},
        {"count 0 is the end", "frame.png", 0, 9},
        {"ASCII extension", "frame.png", 3, 6},
        {"ASCII dot and extension", "frame.png", 4, 5},
        {"exactly as many characters", "frame.png", 9, 0},
        {"fewer characters than the count", "frame.png", 10, 0},
        {"two-byte character before the dot", "caf\xC3\xA9.png", 4, 5},
        {"two-byte character among the last", "caf\xC3\xA9.png", 5, 3},
        // clang-format off
        {"three-byte character first", "\xE2\x82\xAC" "abc", 3, 3},
        {"three-byte character and three more are four", "\xE2\x82\xAC" "abc", 4, 0},
        // clang-format on
        {"four-byte character", "a\xF0\x9F\x96\xBC", 1, 1},
        {"Windows-1252 letter", "caf\xE9.png", 5, 3},
        {"lead byte without its continuation bytes",
         "\xE9"
         "ab",
         2, 1},
        {"sequence cut short at the end", "ab\xE2\x82", 1, 3},
        {"sequence cut short, two from the end", "ab\xE2\x82", 2, 2},
        {"lone continuation bytes", "\x80\x80", 1, 1},
        {"lead 0xF8 is no lead", "\xF8\x80\x80\x80", 1, 3},
        {"overlong 0xC0 0x80 is one character", "\xC0\x80", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StartOfLastCharacters(c.text, c.count), c.start);
    }
}

TEST(EndOfFirstCharacters, KeepsWholeCharactersCountedAsFromTheEnd) {
    struct Case {
        const char* what;
        Text text;
        std::size_t count;
        // The byte offset just past the counted characters: four of "caf\xC3\xA9s" end at 5. A
        // count beyond the text stops at its size.
        std::size_t end;
    } cases[] = {
        {"empty", "", 3, 0},
        {"count 0", "abc", 0, 0},
        {"ASCII", "caption", 3, 3},
        {"fewer characters than the count", "abc", 10, 3},
        {"two-byte character taken whole", "caf\xC3\xA9s", 4, 5},
        // clang-format off
        {"three-byte characters", "\xE2\x82\xAC\xE2\x82\xAC" "a", 2, 6},
        {"four-byte character", "a\xF0\x9F\x96\xBC" "b", 2, 5},
        // clang-format on
        {"Windows-1252 letter is one", "caf\xE9s", 4, 4},
        {"sequence cut short counts byte by byte", "a\xE2\x82", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EndOfFirstCharacters(c.text, c.count), c.end);
        // The two counts agree: what the first characters leave is exactly the last ones.
        const std::size_t characters = [&] {
            std::size_t n = 0;
            while (EndOfFirstCharacters(c.text, n) < c.text.size()) ++n;
            return n;
        }();
        // The subtraction is unsigned and would wrap for rows that ask for more characters than
        // there are, so those are left out. For "caf\xC3\xA9s" with count 4, the last 5 - 4 = 1
        // character must start at 5, where the first four end.
        if (c.count <= characters) {
            EXPECT_EQ(StartOfLastCharacters(c.text, characters - c.count), c.end);
        }
    }
}

TEST(AsciiCase, OnlyTheTwentySixLettersFold) {
    struct Case {
        char byte;
        char lower;
        char upper;
    } cases[] = {
        {'A', 'a', 'A'},
        {'Z', 'z', 'Z'},
        {'a', 'a', 'A'},
        {'z', 'z', 'Z'},
        {'M', 'm', 'M'},
        // Neighbours of the letter ranges, 32 apart like the letters' two cases.
        {'@', '@', '@'},
        {'[', '[', '['},
        {'`', '`', '`'},
        {'{', '{', '{'},
        {'0', '0', '0'},
        // Latin-1 and Windows-1252 letters, and UTF-8 bytes, are not letters here.
        {'\xC9', '\xC9', '\xC9'},
        {'\xE9', '\xE9', '\xE9'},
        {'\xDE', '\xDE', '\xDE'},
        {'\xFF', '\xFF', '\xFF'},
        {'\x80', '\x80', '\x80'},
        {'\0', '\0', '\0'},
    };
    for (const Case& c : cases) {
        // The detour through unsigned char names bytes from 0x80 up by their positive value, such
        // as 201 for 0xC9, also where char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
        EXPECT_EQ(AsciiLower(c.byte), c.lower);
        EXPECT_EQ(AsciiUpper(c.byte), c.upper);
    }
    int folded = 0;
    // The table samples the bytes and this covers all 256: one more folded byte anywhere would
    // make the sum 27. The counter is an int because an eight-bit one could not reach 256.
    for (int byte = 0; byte < 256; ++byte) folded += AsciiLower(static_cast<char>(byte)) != static_cast<char>(byte);
    EXPECT_EQ(folded, 26);
}

TEST(AsciiCase, EqualAndStartsWithFoldLettersOnly) {
    // The pairs "@x" and "`x", and "[" and "{", differ just by 32 in one byte, as the two cases of
    // a letter do, so folding by that bit without a range check would call them equal. High bytes
    // still match themselves, which is why the last row is equal.
    struct Case {
        Text a;
        Text b;
        bool equal;       // EqualIgnoringAsciiCase(a, b)
        bool startsWith;  // StartsWithIgnoringAsciiCase(a, b)
    } cases[] = {
        {"", "", true, true},
        {"Walnut.png", "", false, true},
        {"", "a", false, false},
        {"GameArt", "gameart", true, true},
        {"wait3d.ANI", "WAIT3D.ani", true, true},
        {"Walnut.png", "wAL", false, true},
        {"Walnut.png", "walnut.pngx", false, false},
        {"ab", "abc", false, false},
        {"@x", "`x", false, false},
        {"[", "{", false, false},
        {"\xC9t\xE9", "\xE9t\xE9", false, false},                  // Latin-1 capital and small e-acute
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, false},  // the same in UTF-8
        {"CAF\xE9 frames", "caf\xE9", false, true},
        {"CAF\xE9", "caf\xE9", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal);
        // Equality must hold in both directions. The prefix test is asked one way, as it is not
        // symmetric: "Walnut.png" starts with "", but not the reverse.
        EXPECT_EQ(EqualIgnoringAsciiCase(c.b, c.a), c.equal);
        EXPECT_EQ(StartsWithIgnoringAsciiCase(c.a, c.b), c.startsWith);
    }
}

TEST(AsciiCase, LessSortsFoldedUnsignedBytesAndBreaksTiesByBytes) {
    // Folded first: "[" and "_" (0x5B, 0x5F) sort before every letter, as they would not among
    // capitals; bytes of 0x80 and up sort after 'z', as unsigned values.
    const std::vector<std::string> sorted = {"[", "_x",  "a",   "ab",   "ABC",       "abc",      "B",
                                             "b", "Zed", "zed", "zeds", "\xC9t\xE9", "\xE9t\xE9"};
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    // Even places first, then odd ones, gives a second starting order beside the reversed one.
    // std::sort is not stable, so without the tie rule pairs such as "B" and "b" could come out
    // either way round.
    std::vector<std::string> interleaved;
    for (std::size_t i = 0; i < sorted.size(); i += 2) interleaved.push_back(sorted[i]);
    for (std::size_t i = 1; i < sorted.size(); i += 2) interleaved.push_back(sorted[i]);
    for (std::vector<std::string>* list : {&reversed, &interleaved}) {
        std::sort(list->begin(), list->end(),
                  [](const std::string& a, const std::string& b) { return LessIgnoringAsciiCase(a, b); });
        EXPECT_EQ(*list, sorted);
    }
    // std::sort requires that nothing is less than itself; a comparison that breaks this makes its
    // behaviour undefined.
    for (const std::string& name : sorted) EXPECT_FALSE(LessIgnoringAsciiCase(name, name)) << name;
}

}  // namespace
}  // namespace platform
