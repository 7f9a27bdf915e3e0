#include "GraphicsKit/Brand/BrandSheetDrawing.h"

#include "GraphicsKit/Canvas/BrandFontSet.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit::BrandSheet {

std::unique_ptr<CoreGraphicsCanvas> systemCanvas(std::int64_t width, std::int64_t height) {
    static const auto measurer = std::make_shared<const CoreTextMeasurer>(BrandFontSet::system());
    return std::make_unique<CoreGraphicsCanvas>(width, height, measurer, true);
}

BrandColor greyColor(double v) {
    const auto level = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    return BrandColor(level, level, level, 1);
}

void drawCovering(const CanvasImage& picture, Canvas2D& canvas) {
    const double w = picture.width(), h = picture.height();
    if (!(w > 0) || !(h > 0))
        return;
    const double s = std::max(canvas.width() / w, canvas.height() / h);
    canvas.drawImage(picture, (canvas.width() - s * w) / 2, (canvas.height() - s * h) / 2, s * w, s * h);
}

} // namespace GraphicsKit::BrandSheet
