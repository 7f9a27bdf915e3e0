#pragma once
// Text measured and cut as ECMAScript does: its white-space set, trimming and splitting
// on it, letters and numbers by Unicode general category, and lengths and prefixes in
// UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro::JSText {

// ECMAScript's WhiteSpace and LineTerminator: U+0009-000D, U+0020, U+00A0, U+1680,
// U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isWhitespace(char32_t scalar);
bool containsWhitespace(std::string_view text);
// General category Lu, Ll, Lt, Lm, Lo, Nd, Nl or No.
bool isLetterOrNumber(char32_t scalar);
bool containsLetterOrNumber(std::string_view text);
std::string trim(std::string_view text);
// The maximal runs of non-white-space scalars; never an empty word.
std::vector<std::string> splitOnWhitespace(std::string_view text);
// The number of Unicode scalars.
std::size_t scalarCount(std::string_view text);
// The length in UTF-16 code units.
std::size_t length(std::string_view text);
// The longest prefix of whole scalars whose UTF-16 length is at most count.
std::string prefix(std::string_view text, std::ptrdiff_t count);

} // namespace VudodUro::JSText
