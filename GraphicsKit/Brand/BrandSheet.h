#pragma once
// Drawings that show what a brand looks like before it is used: the picture of an
// application window that stands under a brand's graphics when no recording is at hand.
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <cstdint>

namespace GraphicsKit::BrandSheet {

// A drawn imitation of a recorded application window (title bar, sidebar, content panel
// with a name field, three cards and six text lines) in opaque greys, laid out 1920 units
// wide and scaled to the width, anchored at the top. The dark variant uses 1.08 − v for
// every light grey v. Drawn straight into its own bitmap, without the drawing lock.
CGImage samplePicture(std::int64_t width, std::int64_t height, bool dark);

} // namespace GraphicsKit::BrandSheet
