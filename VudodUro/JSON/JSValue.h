#pragma once
// The voice side's JSON value is the system's one JSON value: six cases, objects in
// ECMAScript's own-property order, numbers as doubles. What the voice side reads
// differently from the document layer is added here: equality that also compares the
// order of members, and the integer reading of its records.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>

namespace VudodUro {

using JSValue = DodedaZid::JSONValue;
using JSObject = DodedaZid::JSONObject;

// Same case and equal payloads, with objects equal only when their members stand in the
// same order; numbers compare as doubles (NaN is never equal, +0 equals -0).
bool jsEqual(const JSValue& a, const JSValue& b);
bool jsEqual(const JSObject& a, const JSObject& b);

// A number that is whole, finite and of magnitude at most 2^53 - 1; -0 gives 0.
std::optional<std::int64_t> intValue(const JSValue& value);

} // namespace VudodUro
