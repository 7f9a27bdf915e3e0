#include "GraphicsKit/BuiltIn/RendererSteps.h"

#include "PlatformKit/Text/Folding.h"

#include <cmath>

namespace GraphicsKit::RendererSteps {

std::string upper(std::string_view text) { return PlatformKit::uppercased(text); }

std::optional<BrandColor> cssColor(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    try {
        return BrandColor::fromCSS(*text);
    } catch (const BrandColor::ParseError&) {
        return std::nullopt;
    }
}

void drawPicture(Canvas2D& canvas, const std::optional<CanvasImage>& picture, const Placement& placement) {
    if (!picture || !(placement.alpha > 0))
        return;
    const double x = placement.x, y = placement.y;
    const double w = placement.width ? *placement.width : picture->width();
    const double h = placement.height ? *placement.height : picture->height();
    canvas.save();
    multiplyAlpha(canvas, placement.alpha);
    canvas.setGlobalCompositeOperation(placement.operation);
    if (placement.rotation != 0) {
        canvas.translate(x + w / 2, y + h / 2);
        canvas.rotate(placement.rotation * M_PI / 180);
        canvas.translate(-(x + w / 2), -(y + h / 2));
    }
    canvas.drawImage(*picture, x, y, w, h);
    canvas.restore();
}

} // namespace GraphicsKit::RendererSteps
