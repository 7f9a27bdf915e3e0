#include "VudodUro/Keys/APIKey.h"

#include "VudodUro/JSON/JSText.h"

namespace VudodUro {

std::optional<APIKey> APIKey::make(std::string_view text) {
    std::string trimmed = JSText::trim(text);
    if (trimmed.empty())
        return std::nullopt;
    for (const char c : trimmed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    return APIKey(std::move(trimmed));
}

} // namespace VudodUro
