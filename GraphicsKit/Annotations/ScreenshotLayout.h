#pragma once
// The display settings of a screenshot recipe that the resolved annotation style reads.
#include <optional>

namespace GraphicsKit {

struct ScreenshotLayout {
    // The recipe's display.labelFontSize when it is a number.
    std::optional<double> labelFontSize;
};

} // namespace GraphicsKit
