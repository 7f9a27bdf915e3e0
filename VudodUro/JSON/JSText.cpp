#include "VudodUro/JSON/JSText.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

namespace VudodUro::JSText {

bool isWhitespace(char32_t scalar) { return DodedaZid::isJSWhiteSpace(scalar); }

bool containsWhitespace(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (isWhitespace(PlatformKit::decodeUTF8(text, at)))
            return true;
    return false;
}

bool isLetterOrNumber(char32_t scalar) {
    switch (u_charType(static_cast<UChar32>(scalar))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

bool containsLetterOrNumber(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (isLetterOrNumber(PlatformKit::decodeUTF8(text, at)))
            return true;
    return false;
}

std::string trim(std::string_view text) { return DodedaZid::jsTrimmed(text); }

std::vector<std::string> splitOnWhitespace(std::string_view text) {
    std::vector<std::string> words;
    std::size_t wordStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        if (isWhitespace(PlatformKit::decodeUTF8(text, at))) {
            if (start > wordStart)
                words.emplace_back(text.substr(wordStart, start - wordStart));
            wordStart = at;
        }
    }
    if (text.size() > wordStart)
        words.emplace_back(text.substr(wordStart));
    return words;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::size_t length(std::string_view text) { return DodedaZid::jsLength(text); }

std::string prefix(std::string_view text, std::ptrdiff_t count) {
    if (count <= 0)
        return {};
    return DodedaZid::jsPrefix(text, static_cast<std::size_t>(count));
}

} // namespace VudodUro::JSText
