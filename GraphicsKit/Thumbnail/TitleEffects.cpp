#include "GraphicsKit/Thumbnail/TitleEffects.h"

#include "GraphicsKit/BuiltIn/Easing.h"
#include "GraphicsKit/Designs/DesignTextures.h"

namespace GraphicsKit {

void TitleEffects::draw(std::string_view text, double x, double baseline, double size, const BrandColor& color,
                        Canvas2D& canvas, double pixelScale, bool last) const {
    canvas.setLetterSpacing(size * tracking);
    if (echo) {
        canvas.save();
        canvas.setGlobalCompositeOperation(echoBlend);
        canvas.setFillStyle(*echo);
        canvas.fillText(text, x + echoOffset.x, baseline + echoOffset.y);
        canvas.restore();
    }
    if (chalk)
        canvas.beginLayer();
    if (glow) {
        canvas.save();
        canvas.setShadowColor(*glow);
        canvas.setShadowBlur(glowBlur * pixelScale);
        canvas.setFillStyle(gradient && !gradient->empty() ? gradient->back().color : color);
        canvas.fillText(text, x, baseline);
        canvas.restore();
    }
    if (gradient && gradient->size() >= 2) {
        auto fill = canvas.createLinearGradient(0, baseline - 0.78 * size, 0, baseline);
        for (const auto& stop : *gradient)
            fill->addColorStop(stop.offset, stop.color);
        canvas.setFillStyle(fill);
    } else {
        canvas.setFillStyle(color);
    }
    canvas.fillText(text, x, baseline);
    if (stroke) {
        canvas.setStrokeStyle(*stroke);
        canvas.setLineWidth(strokeWidth);
        canvas.strokeText(text, x, baseline);
    }
    if (chalk && *chalk > 0) {
        const double m = canvas.measureText(text);
        canvas.save();
        canvas.setGlobalCompositeOperation(CompositeOperation::destinationOut);
        canvas.setGlobalAlpha(Easing::clamp(*chalk, 0, 1));
        const CanvasImage& grain = DesignTextures::grain();
        const double tile = grain.width() * 1.5;
        for (double y = baseline - size; y < baseline + 0.3 * size; y += tile)
            for (double cx = x - 20; cx < x + m + 20; cx += tile)
                canvas.drawImage(grain, cx, y, tile, tile);
        canvas.restore();
    }
    if (chalk)
        canvas.endLayer();
    if (last && cursor) {
        const double a = canvas.measureText(text) - canvas.letterSpacing();
        canvas.setFillStyle(*cursor);
        canvas.fillRect(x + a + 0.12 * size, baseline - 0.74 * size, 0.5 * size, 0.86 * size);
    }
    canvas.setLetterSpacing(0);
}

} // namespace GraphicsKit
