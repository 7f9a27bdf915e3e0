#include "DodedaZid/Compiler/FrameRect.h"

#include <cmath>

namespace DodedaZid {

double roundedToHundredths(double value) {
    return std::round(value * 100) / 100;
}

JSONValue FrameRect::json() const {
    return JSONValue::array({roundedToHundredths(x), roundedToHundredths(y), roundedToHundredths(width),
                             roundedToHundredths(height)});
}

} // namespace DodedaZid
