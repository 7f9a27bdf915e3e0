#include "DodedaZid/Compiler/FrameRect.h"

#include "DodedaZid/Compiler/NumberLists.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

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

JSONValue FrameRect::json() const {
    return JSONValue::array({roundedToHundredths(x), roundedToHundredths(y), roundedToHundredths(width),
                             roundedToHundredths(height)});
}

} // namespace DodedaZid
