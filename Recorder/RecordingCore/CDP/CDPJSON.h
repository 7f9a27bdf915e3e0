#pragma once
// The JSON of the browser's debugging protocol: command parameters, results and event
// parameters are the system's one JSON value. Missing members read as null, every
// number is compared as a number, and writing refuses what has no JSON form.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace RecordingCore {

using CDPJSON = JSONValue;

// The member under key of an object; null for a missing member, a JSON null member, or a
// value that is not an object.
const CDPJSON& cdpMember(const CDPJSON& value, std::string_view key);

// Reads one JSON text strictly. Malformed text fails with RecordingError interrupted
// carrying the JSON reader's own message.
CDPJSON readCDPJSON(std::string_view text);

// Compact text in the value's key order (sortedKeys: sorted at every depth); integral
// numbers below 2^53 are written without fraction. A number that is not finite has no
// JSON form and fails with RecordingError invalid.
std::string writeCDPJSON(const CDPJSON& value, bool sortedKeys = false);

// Whether a number is finite, integral and within [lower, upper].
bool isWholeNumberWithin(const CDPJSON& value, double lower, double upper);

// Whether the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view text);

} // namespace RecordingCore
