#pragma once
// The voice side's JSON text: what ECMAScript's JSON.stringify writes for the same value
// (members in stored order, ECMAScript number text, its string escapes), compact or
// indented, and the form of project files.
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace JSONWriter {

// Appends the value at nesting level `level`; indent is one indentation step ("" for compact).
void write(const JSValue& value, std::string& into, std::string_view indent, int level);
// Appends the text as a JSON string literal.
void quote(std::string_view text, std::string& into);
// ECMAScript's Number::toString of the double.
std::string numberString(double value);

} // namespace JSONWriter

// The JSON text with an indentation step of `indent` blanks, clamped to 0 through 10.
std::string jsonString(const JSValue& value, int indent = 0);
// Two-blank indentation and one final line feed: the bytes of a project file.
std::vector<std::uint8_t> projectFileData(const JSValue& value);

} // namespace VudodUro
