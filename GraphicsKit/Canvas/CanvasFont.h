#pragma once
// The font of canvas text: one of the kit's two font roles, a CSS weight and a size in
// canvas units.
#include <cstdint>

namespace GraphicsKit {

enum class FontRole { title, body };

struct CanvasFont {
    FontRole role = FontRole::body;
    std::int64_t weight = 400;
    double size = 16;
    bool operator==(const CanvasFont&) const = default;
};

} // namespace GraphicsKit
