#include "GraphicsKit/Thumbnail/ThumbnailTemplate.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

ThumbnailRect ThumbnailRect::standardized() const {
    return {std::min(x, x + width), std::min(y, y + height), std::fabs(width), std::fabs(height)};
}

ThumbnailTemplate::Layer ThumbnailTemplate::Layer::frame(double width, double height) {
    Layer layer;
    layer.name = "picture";
    layer.width = width;
    layer.height = height;
    layer.role = "frame";
    return layer;
}

} // namespace GraphicsKit
