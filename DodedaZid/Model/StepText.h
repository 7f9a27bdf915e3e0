#pragma once
// The text rules shared by the recording plan's readers and writers: a text is blank when
// ECMAScript's trim leaves nothing, lengths count characters as a reader sees them, and
// names in messages stand between typographic quotes.
#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Graphemes.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace DodedaZid::StepText {

inline bool isBlank(std::string_view text) {
    return jsTrimmed(text).empty();
}

inline std::size_t length(std::string_view text) {
    return PlatformKit::graphemeCount(text);
}

// The text whole when it has at most maximum characters, else its first maximum - 3 and
// "…".
inline std::string shortened(std::string_view text, std::size_t maximum) {
    if (length(text) <= maximum)
        return std::string(text);
    return PlatformKit::graphemePrefix(text, maximum - 3) + "\u2026";
}

inline std::string joined(std::span<const std::string_view> words, std::string_view separator = ", ") {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += separator;
        out += words[i];
    }
    return out;
}

inline bool contains(std::span<const std::string_view> words, std::string_view word) {
    for (const auto candidate : words)
        if (candidate == word)
            return true;
    return false;
}

} // namespace DodedaZid::StepText
