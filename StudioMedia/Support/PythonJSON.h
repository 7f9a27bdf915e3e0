#pragma once
// The media module's JSON: the system's JSON value read and written the way Python's json
// module reads and writes it, so that a file written here equals, byte for byte, the one
// Python's json.dumps(value, indent=N, ensure_ascii=False) writes for the same value.
//
// Integers and floats stay apart: integer text that fits 64 bits reads as an exact integer
// ("-0" too), every other number as a double, and the writer prints an exact integer with
// its digits and a double as Python's repr of a float (so 1.0 stays "1.0"). Objects keep
// their keys in insertion order; a repeated key keeps its first place and its last value.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace StudioMedia {

using JSONValue = DodedaZid::JSONValue;
using JSONObject = DodedaZid::JSONObject;
// "Invalid JSON at byte <offset>: <message>"; offset() and reason() give the two parts.
using JSONParseError = DodedaZid::JSONParser::SyntaxError;

namespace PythonJSON {

// The reader's rules: the strict JSON grammar, no byte-order mark, at most 512 nested
// containers, infinite numbers refused ("number out of range"), Python's key order.
extern const DodedaZid::JSONParser::Dialect dialect;

// Structural equality of the media JSON: an integer never equals a float, floats are equal
// when numerically equal or of identical bits (so a NaN equals itself), texts compare
// scalar by scalar, and objects compare member by member in order.
bool equal(const JSONValue& a, const JSONValue& b);

// One whole JSON text; throws JSONParseError.
JSONValue parse(std::string_view text);
JSONValue parse(std::span<const std::uint8_t> bytes);

// The text with `indent` spaces per level (no final line feed): json.dumps(value,
// indent=indent, ensure_ascii=False).
std::string dumps(const JSONValue& value, int indent);
// Appends the text of a value standing at nesting `level`.
void write(const JSONValue& value, std::string& into, int level, int indent);
// The text as a JSON string literal, quotes included; only the quote, the backslash and
// the control characters are escaped.
std::string quoted(std::string_view text);

} // namespace PythonJSON

namespace PythonFloat {

// Python's repr of a finite float: shortest round-trip digits, fixed notation for
// exponents from -4 to 15 ("1e-05", "1e+16", "100.0").
std::string repr(double x);

// x = 0.digits × 10^point for a finite, non-zero x (digits without leading or trailing zeros).
struct Digits {
    bool negative = false;
    std::string digits;
    int point = 0;
    bool operator==(const Digits&) const = default;
};
Digits shortestDigits(double x);

// C's printf of one float for the formats "%.<n>g", "%.<n>f", "%.<n>e" and "%.*f" (the
// precision passed as an integer), cut to at most 511 bytes. Other formats give "".
std::string cFormat(std::string_view format, double x);
std::string cFormat(std::string_view format, std::int32_t precision, double x);

// Python's round(x, decimals) for decimals >= 0: correctly rounded on the exact value,
// halves to even; a non-finite x comes back unchanged.
double round(double x, int decimals);

} // namespace PythonFloat

namespace PythonString {

// The text without leading and trailing characters for which Python's str.isspace holds.
std::string strip(std::string_view text);

// The first count Unicode scalars of UTF-8 text (the whole text when it has fewer).
std::string prefix(const std::string& text, std::size_t count);

} // namespace PythonString

} // namespace StudioMedia
