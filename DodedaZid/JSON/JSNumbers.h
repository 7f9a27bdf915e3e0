#pragma once
// The ECMAScript rules that the system's texts, counts and content keys follow, so that
// they equal what ECMAScript code makes from the same data: the text of a number, fixed
// decimals, Math.round and its kin, String() of a JSON value, and the text measures that
// ECMAScript makes in UTF-16 code units or with its white-space set.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

class JSONValue;

// Number::toString(x): "NaN", "Infinity", "-Infinity", "0" for both zeros, and otherwise
// the shortest round-trip digits laid out as ECMAScript lays them out.
std::string jsNumberString(double x);
// Appends the same text; the writer's way, without a text per number.
void appendJSNumber(std::string& out, double x);

// The digits s (no leading or trailing zero) and exponent n with x = 0.s × 10^n, for a
// finite, positive, non-zero x.
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
    bool operator==(const ShortestDigits&) const = default;
};
ShortestDigits shortestDigits(double x);

// Number.prototype.toFixed(decimals) for decimals from 0 to 100: exact halves go to the
// larger magnitude, unlike printf's halves to even. Other counts throw StudioError, as
// ECMAScript throws a RangeError.
std::string jsToFixed(double x, int decimals);

// Math.round: halves go toward +infinity, -0.5 up to -0 give -0; NaN and the infinities pass through.
double jsRound(double x);
// Math.round, Math.floor and Math.ceil as integers. A value that is not finite or whose
// result does not fit a signed 64-bit integer throws StudioError.
std::int64_t jsRoundInt(double x);
std::int64_t jsFloorInt(double x);
std::int64_t jsCeilInt(double x);

// The one checked conversion of a whole double to an integer: the integer when x is
// finite, has no fractional part and lies within the signed 64-bit range; else none.
std::optional<std::int64_t> checkedInt64(double x);

// Number.isSafeInteger: finite, whole and within ±(2^53 − 1).
bool isSafeInteger(double x);

// String() of a value as ECMAScript would hold it; no value at all (nullptr) is "undefined".
std::string jsString(const JSONValue* value);
std::string jsString(const JSONValue& value);

// The text's length in UTF-16 code units.
std::size_t jsLength(std::string_view text);
// ECMAScript's relational order of texts: UTF-16 code units, a proper prefix first.
bool jsLess(std::string_view a, std::string_view b);
// The first count UTF-16 code units, one fewer when that would split a surrogate pair.
std::string jsPrefix(std::string_view text, std::size_t count);

// ECMAScript's WhiteSpace and LineTerminator scalars.
bool isJSWhiteSpace(char32_t scalar);
// String.prototype.trim.
std::string jsTrimmed(std::string_view text);
// The number of maximal runs of scalars that are not white space.
std::size_t jsWordCount(std::string_view text);

} // namespace DodedaZid
