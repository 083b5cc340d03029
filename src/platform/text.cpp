/*
 * Finds byte positions at which UTF-8 text can be cut or split, and compares names with ASCII case
 * folded. The two cut functions look back from the byte limit, while the two character-counting
 * ones step forward from the start through one shared length rule, so they agree on what a
 * character is. Nothing here allocates except the list of starts, and no state is kept between
 * calls.
 */
#include "platform/text.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the well-formed sequence starting at `at`, or 1 when there is none.
std::size_t WellFormedLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuationByte(text[at + k])) return 1;
    }
    return length;
}

}  // namespace

std::size_t Utf8CutPoint(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // Here maxBytes < text.size(), so text[length] exists. For 61 C3 A9 and a limit of 2, A9 moves
    // the cut to 1, where C3 stops it.
    std::size_t length = maxBytes;
    while (length > 0 && IsContinuationByte(text[length])) --length;
    return length;
}

std::size_t Utf8CutPointByLeadByte(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    const std::size_t cut = maxBytes;
    std::size_t start = cut;
    while (start > 0 && cut - start < 3 && IsContinuationByte(text[start])) --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // C3 A9 80 with a limit of 2 stays at 2, since the pair ends there; E2 82 AC goes back to 0.
    return start < cut && length > 1 && start + length > cut ? start : cut;
}

std::size_t EndOfFirstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) end += WellFormedLength(text, end);
    return end;
}

std::size_t StartOfLastCharacters(std::string_view text, std::size_t count) {
    if (count == 0) return text.size();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += WellFormedLength(text, i)) starts.push_back(i);
    // For 61 C3 A9 62 the starts are 0, 1, 3, so a count of 2 gives 1.
    return starts.size() <= count ? 0 : starts[starts.size() - count];
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return prefix.size() <= text.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Plain char may be signed, which would sort bytes from 0x80 before ASCII.
        const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace platform
