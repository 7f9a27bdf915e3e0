#pragma once
// Text measures of the recorder: limits count user-perceived characters (extended
// grapheme clusters), and trimming removes Unicode white space and line breaks.
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The decimal text of a signed 64-bit integer: an optional "+" or "-", then digits only;
// none for any other text or a value beyond 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text);

} // namespace RecordingCore
