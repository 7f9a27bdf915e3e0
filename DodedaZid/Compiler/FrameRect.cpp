#include "DodedaZid/Compiler/FrameRect.h"

#include "DodedaZid/Compiler/NumberLists.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

double roundedToDecimals(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

double roundedToHundredths(double value) {
    return std::round(value * 100) / 100;
}

FrameRect FrameRect::fromJSON(const JSONValue& json, const std::string& path) {
    if (json.isObject()) {
        const JSONReader reader(json, path);
        FrameRect rect;
        rect.x = reader.number("x");
        rect.y = reader.number("y");
        rect.width = reader.number("width");
        rect.height = reader.number("height");
        return rect;
    }
    if (const auto numbers = exactNumbers<4>(&json))
        return FrameRect{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
    throw StudioError(path + ": must be an object.");
}

FrameRect FrameRect::united(const FrameRect& o) const {
    const double left = std::min(x, o.x);
    const double top = std::min(y, o.y);
    return FrameRect{left, top, std::max(maxX(), o.maxX()) - left, std::max(maxY(), o.maxY()) - top};
}

double FrameRect::overlap(const FrameRect& o) const {
    return std::max(0.0, std::min(maxX(), o.maxX()) - std::max(x, o.x)) *
           std::max(0.0, std::min(maxY(), o.maxY()) - std::max(y, o.y));
}

FrameRect FrameRect::clamped(const FrameRect& o) const {
    const double left = std::max(x, o.x);
    const double top = std::max(y, o.y);
    return FrameRect{left, top, std::max(0.0, std::min(maxX(), o.maxX()) - left),
                     std::max(0.0, std::min(maxY(), o.maxY()) - top)};
}

std::optional<FrameRect> unionOf(const std::vector<FrameRect>& rects) {
    if (rects.empty())
        return std::nullopt;
    FrameRect out = rects.front();
    for (std::size_t i = 1; i < rects.size(); ++i)
        out = out.united(rects[i]);
    return out;
}

JSONValue FrameRect::json() const {
    return JSONValue::array({roundedToHundredths(x), roundedToHundredths(y), roundedToHundredths(width),
                             roundedToHundredths(height)});
}

} // namespace DodedaZid
