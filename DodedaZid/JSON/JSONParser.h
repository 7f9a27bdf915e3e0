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

} // namespace DodedaZid::JSONParser
