#pragma once
// The strict JSON parser: exactly the grammar of RFC 8259 over UTF-8 bytes (no comments,
// trailing commas, byte-order mark, NaN or leading zeros), objects in ECMAScript key
// order, and failures that name the byte offset and a short reason.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DodedaZid::JSONParser {

// "Invalid JSON at byte <offset>: <reason>"; offset counts bytes of the UTF-8 input.
class SyntaxError : public StudioError {
public:
    SyntaxError(std::int64_t offset, std::string reason);

    std::int64_t offset() const noexcept { return offset_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::int64_t offset_;
    std::string reason_;
};

// The most containers a value may lie inside; the parser refuses deeper nesting, and
// operations that build values from parsed ones keep to it too.
inline constexpr std::size_t maximumDepth = 511;

// The value of a JSON text. A value inside 512 or more containers is refused, so no
// input can make the parser run out of stack. Ill-formed UTF-8 inside strings becomes
// U+FFFD, one for each maximal ill-formed subpart; lone surrogate escapes too.
JSONValue parse(std::string_view text);
JSONValue parse(std::span<const std::uint8_t> bytes);

// The faults a parse can meet, for readers that word their failures their own way.
enum class Fault {
    trailingContent,      // a second value after the top one
    endOfInput,           // a value was expected
    unexpectedCharacter,  // a byte that cannot start a value
    invalidLiteral,       // not true, false or null after t, f or n
    tooDeep,              // one container too many
    expectedKey,          // a member's key should start here
    expectedColon,
    unterminatedObject,
    expectedObjectSeparator,
    unterminatedArray,
    expectedArraySeparator,
    unterminatedString,
    controlCharacter,
    unterminatedEscape,
    invalidEscape,
    shortUnicodeEscape,   // fewer than four bytes left after \u
    badUnicodeDigit,
    minusAtEnd,           // the input ends right after a minus sign
    minusWithoutDigit,    // a minus sign followed by something that is no digit
    badFraction,
    badExponent,
    badNumber,
    numberOutOfRange,     // a number beyond the doubles (only where the dialect refuses them)
};
inline constexpr std::size_t faultCount = static_cast<std::size_t>(Fault::numberOutOfRange) + 1;

// How one family of readers reads JSON: the same grammar, its own reasons and a few
// choices at the edges. The document layer's form is documentDialect.
struct Dialect {
    // The reason given for each fault, indexed by Fault.
    const char* reasons[faultCount];
    // A UTF-8 byte-order mark before the value is passed over (its bytes still count in offsets).
    bool skipsByteOrderMark = false;
    // Scalars count as nested too: a scalar inside maximumDepth + 1 containers is refused.
    // Otherwise only a container past maximumDepth + 1 levels is refused.
    bool scalarsCountForDepth = true;
    // A bad hexadecimal digit of \u is reported at the first of the four digits rather
    // than at the bad one.
    bool unicodeFaultAtFirstDigit = false;
    // A bad hexadecimal digit of \u is reported just after the bad one.
    bool unicodeFaultAfterDigit = false;
    // "-0" reads as the exact integer 0 rather than the double negative zero.
    bool negativeZeroIsInteger = false;
    // A number whose magnitude is beyond the doubles is refused (numberOutOfRange, at the
    // number's end) rather than read as an infinity; one that underflows still reads as zero.
    bool refusesInfiniteNumbers = false;
    // Objects keep every key in insertion order, array-index keys included (Python's
    // dictionaries), instead of ECMAScript's own-property order.
    bool keepsInsertionOrder = false;
};
extern const Dialect documentDialect;

JSONValue parse(std::string_view text, const Dialect& dialect);

} // namespace DodedaZid::JSONParser
