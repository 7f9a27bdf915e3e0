#pragma once
// The Gaussian blur of canvas shadows and blurred images: three box blurs per axis whose
// sizes follow the standard approximation of a Gaussian of a given standard deviation
// (d = ⌊σ · 3 · √(2π) / 4 + 0.5⌋), over premultiplied pixels with transparency outside.
#include "PlatformKit/Pictures/PixelPicture.h"

namespace GraphicsKit {

// Blurs the picture in place; σ of 0 or less, or not finite, leaves it alone.
void gaussianBlur(PlatformKit::PixelPicture& picture, double sigma);

} // namespace GraphicsKit
