#pragma once
// The small drawing steps the built-in graphics and transitions share: multiplying the
// global alpha, drawing a kit picture, drawing one line of text with its settings in their
// fixed order, reading an optional colour text and upper-casing.
#include "GraphicsKit/BuiltIn/Easing.h"
#include "GraphicsKit/Canvas/Canvas2D.h"

#include <optional>
#include <string>
#include <string_view>

namespace GraphicsKit::RendererSteps {

// 0…1; NaN stays NaN.
inline double clamp01(double x) { return Easing::clamp(x, 0, 1); }

// Reads the global alpha and writes back its product with the factor.
inline void multiplyAlpha(Canvas2D& canvas, double factor) { canvas.setGlobalAlpha(canvas.globalAlpha() * factor); }

// The full Unicode upper case of the text.
std::string upper(std::string_view text);

// The colour of a CSS colour text; none for an absent, empty or unreadable text.
std::optional<BrandColor> cssColor(const std::optional<std::string>& text);

struct Placement {
    double x = 0;
    double y = 0;
    double alpha = 1;
    CompositeOperation operation = CompositeOperation::sourceOver;
    // The picture's own size when absent.
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    // Degrees about the picture's centre.
    double rotation = 0;
};

// Draws the picture at the placement: nothing for an absent picture or an alpha not above
// 0; else save, multiply the alpha, set the operation, rotate when asked, draw, restore.
void drawPicture(Canvas2D& canvas, const std::optional<CanvasImage>& picture, const Placement& placement);

struct TextDraw {
    CanvasFont font;
    double letterSpacing = 0;
    BrandColor color;
    TextAlign align = TextAlign::left;
};

// save; multiply the alpha; font, letter spacing, fill colour, alignment and the alphabetic
// baseline in that order; then body (the transforms and fillText); restore.
template <typename Body> void drawText(Canvas2D& canvas, double alpha, const TextDraw& text, Body&& body) {
    canvas.save();
    multiplyAlpha(canvas, alpha);
    canvas.setFont(text.font);
    canvas.setLetterSpacing(text.letterSpacing);
    canvas.setFillStyle(text.color);
    canvas.setTextAlign(text.align);
    canvas.setTextBaseline(TextBaseline::alphabetic);
    body();
    canvas.restore();
}

} // namespace GraphicsKit::RendererSteps
