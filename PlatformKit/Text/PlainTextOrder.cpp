#include "PlatformKit/Text/PlainTextOrder.h"

#include "PlatformKit/Text/Normalization.h"

namespace PlatformKit {

bool plainTextLess(std::string_view a, std::string_view b) {
    // The byte order of well-formed UTF-8 is the order of its code points.
    return canonicallyComposed(a) < canonicallyComposed(b);
}

} // namespace PlatformKit
