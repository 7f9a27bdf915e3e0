#pragma once
// Characters as a reader sees them: extended grapheme clusters (Unicode UAX #29) of UTF-8
// text, counted, cut and capitalised through ICU.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformKit {

// The number of extended grapheme clusters in the text.
std::size_t graphemeCount(std::string_view text);

// The grapheme clusters of the text, in order.
std::vector<std::string> graphemes(std::string_view text);

// The first count grapheme clusters of the text (the whole text when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The text with its first grapheme cluster upper-cased by the full Unicode case mapping
// (which may give more than one letter, "ß" gives "SS") and the rest unchanged.
std::string uppercasingFirstGrapheme(std::string_view text);

// The UTF-16 offsets at which grapheme clusters of a UTF-16 text begin and end, in
// order, 0 and the text's length included (an empty text gives just 0).
std::vector<std::size_t> graphemeBoundaries(std::u16string_view text);

} // namespace PlatformKit
