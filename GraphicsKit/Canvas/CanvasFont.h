#pragma once
// The font of canvas text: one of the kit's two font roles, a CSS weight and a size in
// canvas units.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace GraphicsKit {

enum class FontRole { title, body };

std::string_view word(FontRole role);
std::optional<FontRole> fontRoleNamed(std::string_view word);

struct CanvasFont {
    FontRole role = FontRole::body;
    std::int64_t weight = 400;
    double size = 16;
    bool operator==(const CanvasFont&) const = default;

    // The font of a new canvas: body, weight 400, size 10.
    static constexpr CanvasFont canvasDefault() { return {FontRole::body, 400, 10}; }
    std::size_t hash() const {
        std::size_t seed = std::hash<int>()(static_cast<int>(role));
        seed = seed * 31 + std::hash<std::int64_t>()(weight);
        return seed * 31 + std::hash<double>()(size);
    }
};

} // namespace GraphicsKit

template <> struct std::hash<GraphicsKit::CanvasFont> {
    std::size_t operator()(const GraphicsKit::CanvasFont& font) const { return font.hash(); }
};
