#pragma once
// The JSON value of the graphics side (call logs, page arguments, cache keys) is the
// documents' JSON value; this is what the graphics side needs of it beyond that: one
// canonical text (compact, keys sorted at every depth, "/" unescaped, UTF-8), which a value
// holding a number that is not finite has none of, and equality and hashing in which
// strings and keys compare as text (canonically equivalent sequences are equal) and member
// order plays no part.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <string>

namespace GraphicsKit::GraphicsJSON {

// The canonical text as bytes; empty when the value cannot be written.
std::string canonicalData(const DodedaZid::JSONValue& value);
// The canonical text; "?" when the value cannot be written.
std::string description(const DodedaZid::JSONValue& value);
bool equal(const DodedaZid::JSONValue& a, const DodedaZid::JSONValue& b);
// Agrees with equal: 0 equals −0 and hashes alike.
std::size_t hash(const DodedaZid::JSONValue& value);

} // namespace GraphicsKit::GraphicsJSON
