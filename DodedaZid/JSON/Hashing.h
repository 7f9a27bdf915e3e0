#pragma once
// Content keys: lower-case hexadecimal SHA-256 (64 characters) of a text, of bytes, or of
// a JSON value's fingerprint text. The fingerprint text is the compact text of the
// value's stable copy (array-index keys first in numeric order, then the other keys in
// UTF-16 order), the text ECMAScript's JSON.stringify gives for an object built with its
// keys inserted in sorted order, so a key made here equals one that ECMAScript code makes.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DodedaZid {

// The digest of the text's UTF-8 bytes.
std::string sha256Hex(std::string_view text);
std::string sha256Hex(std::span<const std::uint8_t> bytes);

// The text that fingerprint() hashes.
std::string fingerprintText(const JSONValue& value);
std::string fingerprint(const JSONValue& value);

} // namespace DodedaZid
