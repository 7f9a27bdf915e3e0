#include "DodedaZid/Compiler/CameraPlannerText.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <string>
#include <unicode/uchar.h>

namespace DodedaZid::CameraPlanner {

TextShape textShape(std::string_view text) {
    const std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(text);
    TextShape shape;
    shape.characters = PlatformKit::graphemeCount(trimmed);
    for (std::size_t at = 0; at < trimmed.size() && !shape.hasLetter;) {
        const char32_t scalar = PlatformKit::decodeUTF8(trimmed, at);
        shape.hasLetter = u_isalpha(static_cast<UChar32>(scalar));
    }
    return shape;
}

} // namespace DodedaZid::CameraPlanner
