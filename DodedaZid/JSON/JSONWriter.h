#pragma once
// Prints a JSON value as text. The compact text of a value is, byte for byte, what
// ECMAScript's JSON.stringify gives for the same members in the same key order (numbers
// by Number::toString, strings escaped as JSON.stringify escapes them), which content
// keys rely on. Stored documents are the pretty form followed by one line feed.
#include "DodedaZid/JSON/JSONValue.h"

#include <string>
#include <string_view>

namespace DodedaZid::JSONWriter {

// Key order, two-space indent, no final line feed.
std::string pretty(const JSONValue& value);
// Key order, compact.
std::string stringify(const JSONValue& value);
// Keys sorted by UTF-16 code units at every depth, two-space indent, one final line feed.
std::string canonical(const JSONValue& value);
// Keys sorted, compact.
std::string canonicalCompact(const JSONValue& value);
// The text as a JSON string literal, quotes included.
std::string quote(std::string_view text);

// Appends value at nesting level `level`; indent is the unit per level ("" for compact).
void write(const JSONValue& value, std::string& into, bool sorted, std::string_view indent, int level);
// Appends one quoted string.
void writeString(std::string_view text, std::string& into);

// The bytes of the platform's JSON encoder, which the recorder's records and the
// publication records are written in: pretty text puts " : " between key and value and
// indents by two spaces, empty containers print on two lines with a blank line between
// ("[\n\n]"), "/" is written as "\/" unless asked otherwise, whole numbers have no
// fraction, an exact integer is written with all its digits (the ECMAScript forms write
// its nearest double), and there is no final line feed. Numbers that are not finite cannot be
// encoded and throw StudioError.
struct EncoderOptions {
    bool sortedKeys = true;
    bool prettyPrinted = false;
    bool escapeSlashes = true;
};
std::string encode(const JSONValue& value, const EncoderOptions& options);
// Sorted keys, compact.
std::string encoderCompact(const JSONValue& value);
// Sorted keys, pretty.
std::string encoderPretty(const JSONValue& value);

} // namespace DodedaZid::JSONWriter
