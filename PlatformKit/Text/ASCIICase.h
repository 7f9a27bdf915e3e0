#pragma once
// Lower-casing of the ASCII letters only, for protocol words that are defined in ASCII
// (URL schemes, HTTP header names, CSS keywords, key chord texts); every other byte, UTF-8
// included, stays as it is. Text that people read is lower-cased through ICU instead.
#include <string>
#include <string_view>

namespace PlatformKit {

inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace PlatformKit
