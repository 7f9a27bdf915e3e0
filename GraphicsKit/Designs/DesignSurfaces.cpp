// The painter's textures: grain tiles, soft layers and cached still surfaces.
#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"
#include "GraphicsKit/Designs/DesignPainter.h"
#include "GraphicsKit/Designs/DesignSurfaceCache.h"
#include "GraphicsKit/Designs/DesignTextures.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace GraphicsKit {

namespace {

// The canvas when it is a bitmap canvas itself (not one recording or wrapping another).
CoreGraphicsCanvas* bitmapCanvas(Canvas2D& canvas) {
    return typeid(canvas) == typeid(CoreGraphicsCanvas) ? static_cast<CoreGraphicsCanvas*>(&canvas) : nullptr;
}

// A transparent layer of the size in the canvas's fonts, the design frame filling it.
std::unique_ptr<CoreGraphicsCanvas> layerFor(const CoreGraphicsCanvas& canvas, std::int64_t width,
                                             std::int64_t height) {
    auto layer = std::make_unique<CoreGraphicsCanvas>(width, height, canvas.fonts(), true);
    layer->scale(static_cast<double>(width) / DesignCanvas::width, static_cast<double>(height) / DesignCanvas::height);
    return layer;
}

} // namespace

void DesignPainter::grain(double opacity, double scale, CompositeOperation blend) {
    if (!(opacity > 0))
        return;
    const CanvasImage& picture = DesignTextures::grain();
    const double tile = scale * picture.width();
    ctx.save();
    ctx.setGlobalAlpha(ctx.globalAlpha() * opacity);
    ctx.setGlobalCompositeOperation(blend);
    // A tile that does not advance would never end the rows: one tile is drawn then.
    const bool advances = tile > 0 && std::isfinite(tile);
    for (double y = 0;;) {
        for (double x = 0;;) {
            ctx.drawImage(picture, x, y, tile, tile);
            x += tile;
            if (!advances || !(x < DesignCanvas::width))
                break;
        }
        y += tile;
        if (!advances || !(y < DesignCanvas::height))
            break;
    }
    ctx.restore();
}

void DesignPainter::soft(double factor, const Drawing& drawing) {
    CoreGraphicsCanvas* canvas = pixels ? nullptr : bitmapCanvas(ctx);
    if (!canvas) {
        drawing(*this);
        return;
    }
    const auto width = std::max<std::int64_t>(std::llround(factor * canvas->width()), 16);
    const auto height = std::max<std::int64_t>(std::llround(factor * canvas->height()), 9);
    auto layer = layerFor(*canvas, width, height);
    DesignPainter layerPainter(*layer, kit, images);
    drawing(layerPainter);
    ctx.save();
    ctx.setImageSmoothingQuality(ImageSmoothingQuality::medium);
    ctx.drawImage(CanvasImage("soft light", layer->makeImage()), 0, 0, DesignCanvas::width, DesignCanvas::height);
    ctx.restore();
}

void DesignPainter::cached(const std::string& name, const Drawing& drawing) {
    CoreGraphicsCanvas* canvas = pixels ? nullptr : bitmapCanvas(ctx);
    if (!canvas) {
        drawing(*this);
        return;
    }
    const auto width = static_cast<std::int64_t>(canvas->width());
    const auto height = static_cast<std::int64_t>(canvas->height());
    auto bitmap = [](const std::optional<CanvasImage>& image) { return image ? image->cgImage() : CGImage(); };
    const DesignSurfaceCache::Sources sources{bitmap(images.logo), bitmap(images.watermark)};
    CGImage surface = DesignSurfaceCache::shared().surface(kit, name, width, height, sources, [&] {
        auto layer = layerFor(*canvas, width, height);
        DesignPainter layerPainter(*layer, kit, images);
        drawing(layerPainter);
        return layer->makeImage();
    });
    ctx.drawImage(CanvasImage("design " + name, std::move(surface)), 0, 0, DesignCanvas::width,
                  DesignCanvas::height);
}

} // namespace GraphicsKit
