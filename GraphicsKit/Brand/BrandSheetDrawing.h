#pragma once
// Drawing steps shared by the brand sheets: canvases in the system font for the sheets'
// own text, opaque greys, and pictures scaled to cover a canvas.
#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"

#include <cstdint>
#include <memory>

namespace GraphicsKit::BrandSheet {

// A bitmap canvas whose text is set in the system font, with font smoothing.
std::unique_ptr<CoreGraphicsCanvas> systemCanvas(std::int64_t width, std::int64_t height);
// An opaque grey of level v (0 to 1).
BrandColor greyColor(double v);
// Draws the picture scaled by the larger of the two ratios, centred: it fills the canvas
// and the excess is cut.
void drawCovering(const CanvasImage& picture, Canvas2D& canvas);

} // namespace GraphicsKit::BrandSheet
