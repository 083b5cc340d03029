// Byte-string text rules shared by every layer: where a byte limit may cut a text, where its
// last characters begin, and comparisons that fold the 26 ASCII letters and nothing else.
// Texts are taken as UTF-8 that may hold Windows-1252 bytes (faces, captions and entry names
// written by earlier releases), so nothing here validates or decodes; a malformed byte is kept,
// never replaced. Folding ignores the C locale on purpose: a byte of 0x80 or more is never
// folded, so a name compares the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// ----- A stable hash -----

constexpr std::uint64_t StableHashStart = 14695981039346656037ull;

// FNV-1a of the bytes, going on from `hash`: the same value in every build and every process.
inline std::uint64_t StableHash(const void* bytes, std::size_t size, std::uint64_t hash = StableHashStart) {
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    return hash;
}

// ----- Cutting to a byte limit -----
// Two rules, because two file formats were written with them and their bytes must stay as
// they are: project files and face records cut with Utf8CutPoint, pack entry names (stored and
// requested alike, so lookups agree) with Utf8CutPointByLeadByte. They differ only on text that
// is not well-formed UTF-8 around the limit.

// text.size() when the text fits in `maxBytes`; otherwise the largest length <= maxBytes whose
// first dropped byte is not a continuation byte (0x80 to 0xBF). A continuation byte is always
// taken for the tail of the character before it, so a Windows-1252 byte in that range at the
// limit takes the byte before it along, whatever that byte is; 0 when only continuation bytes
// precede the limit.
std::size_t Utf8CutPoint(std::string_view text, std::size_t maxBytes);

// text.size() when the text fits in `maxBytes`; otherwise maxBytes, moved back to the lead byte
// of the character that crosses the limit. The lead byte is looked for at most three bytes back
// (over continuation bytes only), and the cut moves only when the length it announces (0xC0 to
// 0xDF: two, 0xE0 to 0xEF: three, 0xF0 to 0xFF: four) reaches past the limit. Stray continuation
// bytes after an ASCII byte, or a sequence already complete before the limit, are not cut back.
std::size_t Utf8CutPointByLeadByte(std::string_view text, std::size_t maxBytes);

// The byte position where the first `count` characters of `text` end: text.size() when the
// text has no more than `count` characters. Characters are counted as StartOfLastCharacters
// counts them.
std::size_t EndOfFirstCharacters(std::string_view text, std::size_t count);

// The byte position where the last `count` characters of `text` begin; 0 when the text has
// no more than `count` characters, text.size() for a count of 0. A character is a well-formed
// sequence (a 110xxxxx, 1110xxxx or 11110xxx lead byte and all its continuation bytes); any
// other byte, such as a Windows-1252 letter or a sequence cut short, counts as one of its own.
std::size_t StartOfLastCharacters(std::string_view text, std::size_t count);

// ----- ASCII case -----

// 'A' to 'Z' become 'a' to 'z' (and back for AsciiUpper); every other byte is returned as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Same length and the same bytes once ASCII letters are folded.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` begins with `prefix`, ASCII letters folded; every text begins with an empty prefix.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// A strict order on the folded texts, as unsigned bytes, a shorter text before a longer one it
// begins. Texts equal but for case fall back to their plain byte order, so sorting a list by it
// gives the same order on every run, whatever order the list came in.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace platform
