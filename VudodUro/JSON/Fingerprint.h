#pragma once
// Fingerprints of what a narration take was made from: SHA-256 in lower-case hexadecimal
// of the canonical JSON text of the inputs (members sorted by key at every depth, compact,
// ECMAScript number text), of text, of bytes or of audio samples.
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace VudodUro::Fingerprint {

// The copy whose objects list array-index keys first in numeric order, then the other
// keys in UTF-16 code-unit order; arrays keep their order.
JSValue stable(const JSValue& value);
// sha256Hex of the compact text of stable(value).
std::string fingerprint(const JSValue& value);
std::string sha256Hex(std::string_view text);
std::string sha256Hex(std::span<const std::uint8_t> bytes);
// Over the samples' IEEE 754 binary32 bytes, little-endian, in order, nothing else.
std::string sha256Hex(std::span<const float> samples);

} // namespace VudodUro::Fingerprint
