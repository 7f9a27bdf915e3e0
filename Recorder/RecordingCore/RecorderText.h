#pragma once
// Text measures of the recorder: limits count user-perceived characters (extended
// grapheme clusters), and trimming removes Unicode white space and line breaks.
#include <cstddef>
#include <string>
#include <string_view>

namespace RecordingCore {

// Space separators, tab, line feed, vertical tab, form feed, carriage return, next line,
// line separator and paragraph separator.
bool isWhitespaceOrNewline(char32_t scalar);
std::string trimmed(std::string_view text);
bool isBlank(std::string_view text);

std::size_t characterCount(std::string_view text);
// The first count characters of the text, never splitting one.
std::string characterPrefix(std::string_view text, std::size_t count);

} // namespace RecordingCore
