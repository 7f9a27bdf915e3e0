#include "GraphicsKit/Designs/NativeDesign.h"

#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"

#include <cmath>

namespace GraphicsKit {

ThumbnailTemplate::Layer NativeDesigns::artLayer(const std::string& name, double opacity) {
    ThumbnailTemplate::Layer layer;
    layer.name = name;
    layer.width = DesignCanvas::width;
    layer.height = DesignCanvas::height;
    layer.opacity = opacity;
    layer.file = "design:" + name;
    layer.role = "artwork";
    return layer;
}

ThumbnailTemplate::Layer NativeDesigns::frameLayer(const ThumbnailRect& rect, double radius) {
    const ThumbnailRect area = rect.standardized();
    ThumbnailTemplate::Layer layer = ThumbnailTemplate::Layer::frame(area.width, area.height);
    layer.x = area.x;
    layer.y = area.y;
    layer.cornerRadius = radius;
    return layer;
}

std::optional<CanvasImage> NativeDesigns::art(const NativeDesign& design, std::string_view file,
                                              const ThumbnailRect& rect, std::shared_ptr<const CoreTextMeasurer> fonts) {
    const ThumbnailRect area = rect.standardized();
    const double width = std::max(std::ceil(rect.width), 1.0);
    const double height = std::max(std::ceil(rect.height), 1.0);
    // A picture larger than a canvas can be is left out, as is a size that is not a number.
    if (!(width <= 32767) || !(height <= 32767))
        return std::nullopt;
    try {
        CoreGraphicsCanvas canvas(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height),
                                  std::move(fonts), true);
        canvas.translate(-area.x, -area.y);
        const std::string name(file.size() > 7 ? file.substr(7) : std::string_view());
        DesignPainter painter(canvas, design.kit(), design.images(), 1.0);
        design.art(name, painter);
        return CanvasImage(std::string(file), canvas.makeImage());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace GraphicsKit
