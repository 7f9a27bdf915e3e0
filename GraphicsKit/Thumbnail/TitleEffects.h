#pragma once
// The effects of a title line (echo, glow, gradient fill, outline, chalk and a typing
// cursor) and the drawing of one line with them.
#include "GraphicsKit/Brand/BrandKitSections.h"
#include "GraphicsKit/Canvas/Canvas2D.h"

#include <optional>
#include <string_view>
#include <vector>

namespace GraphicsKit {

struct TitleEffects {
    struct Point {
        double x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    std::optional<BrandColor> glow;
    double glowBlur = 0;  // design pixels
    std::optional<std::vector<BrandGradient::Stop>> gradient;
    std::optional<BrandColor> echo;
    Point echoOffset;
    CompositeOperation echoBlend = CompositeOperation::sourceOver;
    std::optional<BrandColor> stroke;
    double strokeWidth = 0;
    std::optional<double> chalk;  // strength 0 to 1
    double tracking = 0;          // letter spacing as a fraction of the size
    std::optional<BrandColor> cursor;
    bool operator==(const TitleEffects&) const = default;

    // Draws the text left-aligned at (x, baseline) in the canvas's font: the echo, then
    // inside a layer when chalk is set the glow, the fill, the outline and the chalk
    // erasure, then the cursor on the last line. Letter spacing ends at 0.
    void draw(std::string_view text, double x, double baseline, double size, const BrandColor& color,
              Canvas2D& canvas, double pixelScale, bool last) const;
};

} // namespace GraphicsKit
