#include "Recorder/RecordingCore/RecorderText.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"

namespace RecordingCore {

bool isWhitespaceOrNewline(char32_t scalar) {
    switch (scalar) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
    // The space separators (general category Zs).
    case 0x20: case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return scalar >= 0x2000 && scalar <= 0x200A;
    }
}

std::string trimmed(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        bool wellFormed = true;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at, wellFormed);
        if (wellFormed && isWhitespaceOrNewline(scalar))
            continue;
        if (begin == text.size())
            begin = start;
        end = at;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::size_t characterCount(std::string_view text) { return PlatformKit::graphemeCount(text); }

std::string characterPrefix(std::string_view text, std::size_t count) { return PlatformKit::graphemePrefix(text, count); }

} // namespace RecordingCore
