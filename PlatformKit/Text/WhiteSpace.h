#pragma once
// The two Unicode notions of white space that texts are trimmed and split by, through
// ICU: "white space and line breaks" (tab to carriage return, next line and the general
// categories Zs, Zl and Zp) and the White_Space property.
#include <string>
#include <string_view>
#include <vector>

namespace PlatformKit {

// U+0009 to U+000D, U+0085 and every character of the categories Zs, Zl and Zp.
bool isWhitespaceOrNewline(char32_t scalar);

// Whether the character has the Unicode White_Space property.
bool hasWhiteSpaceProperty(char32_t scalar);

// The text without white space and line breaks at either end; ill-formed bytes are kept.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces between characters that have the White_Space property, empty pieces dropped.
std::vector<std::string> splitAtWhiteSpace(std::string_view text);

} // namespace PlatformKit
