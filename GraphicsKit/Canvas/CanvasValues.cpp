#include "GraphicsKit/Canvas/CanvasValues.h"

#include <array>

namespace GraphicsKit {

namespace {

constexpr std::array<std::string_view, 8> compositeWords{"source-over", "multiply", "screen", "lighter",
                                                         "overlay", "soft-light", "destination-out", "source-atop"};
constexpr std::array<std::string_view, 5> alignWords{"left", "center", "right", "start", "end"};
constexpr std::array<std::string_view, 4> baselineWords{"alphabetic", "top", "middle", "bottom"};
constexpr std::array<std::string_view, 3> capWords{"butt", "round", "square"};
constexpr std::array<std::string_view, 3> joinWords{"miter", "round", "bevel"};
constexpr std::array<std::string_view, 3> qualityWords{"low", "medium", "high"};
constexpr std::array<std::string_view, 2> roleWords{"title", "body"};

template <typename Enum, std::size_t N>
std::optional<Enum> named(const std::array<std::string_view, N>& words, std::string_view word) {
    for (std::size_t index = 0; index < N; ++index)
        if (words[index] == word)
            return static_cast<Enum>(index);
    return std::nullopt;
}

} // namespace

std::string_view word(CompositeOperation value) { return compositeWords[static_cast<std::size_t>(value)]; }
std::string_view word(TextAlign value) { return alignWords[static_cast<std::size_t>(value)]; }
std::string_view word(TextBaseline value) { return baselineWords[static_cast<std::size_t>(value)]; }
std::string_view word(LineCap value) { return capWords[static_cast<std::size_t>(value)]; }
std::string_view word(LineJoin value) { return joinWords[static_cast<std::size_t>(value)]; }
std::string_view word(ImageSmoothingQuality value) { return qualityWords[static_cast<std::size_t>(value)]; }
std::string_view word(FontRole role) { return roleWords[static_cast<std::size_t>(role)]; }

std::optional<CompositeOperation> compositeOperationNamed(std::string_view w) {
    return named<CompositeOperation>(compositeWords, w);
}
std::optional<TextAlign> textAlignNamed(std::string_view w) { return named<TextAlign>(alignWords, w); }
std::optional<TextBaseline> textBaselineNamed(std::string_view w) { return named<TextBaseline>(baselineWords, w); }
std::optional<LineCap> lineCapNamed(std::string_view w) { return named<LineCap>(capWords, w); }
std::optional<LineJoin> lineJoinNamed(std::string_view w) { return named<LineJoin>(joinWords, w); }
std::optional<ImageSmoothingQuality> imageSmoothingQualityNamed(std::string_view w) {
    return named<ImageSmoothingQuality>(qualityWords, w);
}
std::optional<FontRole> fontRoleNamed(std::string_view w) { return named<FontRole>(roleWords, w); }

void CanvasGradient::addColorStop(double offset, const BrandColor& color) {
    stops_.push_back({offset, color});
    if (onAddStop)
        onAddStop(offset, color);
}

CanvasImage::CanvasImage(std::string name, CGImage cgImage, std::optional<std::pair<double, double>> designSize)
    : name_(std::move(name)),
      width_(designSize ? designSize->first : cgImage ? cgImage->width : 0),
      height_(designSize ? designSize->second : cgImage ? cgImage->height : 0), cgImage_(std::move(cgImage)) {}

CanvasImage::CanvasImage(std::string name, double width, double height)
    : name_(std::move(name)), width_(width), height_(height) {}

} // namespace GraphicsKit
