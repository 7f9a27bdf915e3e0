#pragma once
// The voice side's strict JSON reader: the grammar of RFC 8259 over UTF-8 bytes, a
// byte-order mark passed over, up to 512 nested containers, and the first fault reported
// with its byte offset in the words below.
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace VudodUro {

struct JSONParseError : std::exception {
    std::string message;
    // Zero-based byte offset of the fault; a skipped byte-order mark counts.
    std::int64_t offset = 0;

    JSONParseError(std::string message, std::int64_t offset);

    // "Invalid JSON at byte <offset>: <message>".
    const std::string& errorDescription() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }
    bool operator==(const JSONParseError& other) const { return message == other.message && offset == other.offset; }

private:
    std::string description_;
};

namespace JSONParser {

// Parses one whole document; throws JSONParseError at the first fault.
JSValue parse(std::string_view text);
JSValue parse(std::span<const std::uint8_t> bytes);

} // namespace JSONParser

} // namespace VudodUro
