#include "DodedaZid/Model/PointerStyle.h"

namespace DodedaZid {

std::string_view toString(PointerStyle style) {
    switch (style) {
    case PointerStyle::system: return "system";
    case PointerStyle::arrow: return "arrow";
    case PointerStyle::whiteArrow: return "white-arrow";
    case PointerStyle::hand: return "hand";
    case PointerStyle::touch: return "touch";
    }
    return "system";
}

std::optional<PointerStyle> parsePointerStyle(std::string_view word) {
    for (PointerStyle style : allPointerStyles)
        if (toString(style) == word)
            return style;
    return std::nullopt;
}

} // namespace DodedaZid
