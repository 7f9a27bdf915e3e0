#pragma once
// Text search in which canonically equivalent Unicode sequences match (a precomposed "é"
// matches "e" followed by a combining acute accent), and the character classes that
// decide whether a match stands as whole words. Positions count UTF-16 code units.
#include <cstddef>
#include <optional>
#include <string_view>

namespace PlatformKit {

struct TextRange {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// The leftmost range of text, at or after from, that is canonically equivalent to needle;
// case-sensitive. A match starts and ends between whole combining sequences.
std::optional<TextRange> findCanonicallyEquivalent(std::u16string_view text, std::u16string_view needle,
                                                   std::size_t from = 0);

// Whether a code point is a letter, mark or number (Unicode general categories L, M, N).
bool isLetterMarkOrNumber(char32_t scalar);

} // namespace PlatformKit
