#include "VudodUro/JSON/JSONParser.h"

#include "DodedaZid/JSON/JSONParser.h"

namespace VudodUro {

JSONParseError::JSONParseError(std::string message_, std::int64_t offset_)
    : message(std::move(message_)),
      offset(offset_),
      description_("Invalid JSON at byte " + std::to_string(offset) + ": " + message) {}

namespace JSONParser {
namespace {

const DodedaZid::JSONParser::Dialect voiceDialect = {
    .reasons = {
        "Unexpected content after the JSON value", // trailingContent
        "Unexpected end of JSON",                  // endOfInput
        "Unexpected character",                    // unexpectedCharacter
        "Invalid literal",                         // invalidLiteral
        "JSON nests too deeply",                   // tooDeep
        "Expected a property name",                // expectedKey
        "Expected ':'",                            // expectedColon
        "Unterminated object",                     // unterminatedObject
        "Expected ',' or '}'",                     // expectedObjectSeparator
        "Unterminated array",                      // unterminatedArray
        "Expected ',' or ']'",                     // expectedArraySeparator
        "Unterminated string",                     // unterminatedString
        "Unescaped control character in string",   // controlCharacter
        "Unterminated escape",                     // unterminatedEscape
        "Invalid escape",                          // invalidEscape
        "Invalid unicode escape",                  // shortUnicodeEscape
        "Invalid unicode escape",                  // badUnicodeDigit
        "Invalid number",                          // minusAtEnd
        "Invalid number",                          // minusWithoutDigit
        "Invalid number",                          // badFraction
        "Invalid number",                          // badExponent
        "Invalid number",                          // badNumber
    },
    .skipsByteOrderMark = true,
    .scalarsCountForDepth = false,
    .unicodeFaultAtFirstDigit = true,
};

} // namespace

JSValue parse(std::string_view text) {
    try {
        return DodedaZid::JSONParser::parse(text, voiceDialect);
    } catch (const DodedaZid::JSONParser::SyntaxError& error) {
        throw JSONParseError(error.reason(), error.offset());
    }
}

JSValue parse(std::span<const std::uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace JSONParser
} // namespace VudodUro
