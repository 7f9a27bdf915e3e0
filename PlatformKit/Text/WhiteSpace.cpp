#include "PlatformKit/Text/WhiteSpace.h"

#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

namespace PlatformKit {

bool isWhitespaceOrNewline(char32_t scalar) {
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    const auto category = u_charType(static_cast<UChar32>(scalar));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

bool hasWhiteSpaceProperty(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE); }

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        bool wellFormed = true;
        const char32_t scalar = decodeUTF8(text, at, wellFormed);
        if (wellFormed && isWhitespaceOrNewline(scalar))
            continue;
        if (begin == text.size())
            begin = start;
        end = at;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t pieceStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        bool wellFormed = true;
        const char32_t scalar = decodeUTF8(text, at, wellFormed);
        if (!wellFormed || !hasWhiteSpaceProperty(scalar))
            continue;
        if (start > pieceStart)
            pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
        pieceStart = at;
    }
    if (text.size() > pieceStart)
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

} // namespace PlatformKit
