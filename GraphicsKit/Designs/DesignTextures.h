#pragma once
// The process-wide grain picture: 256 × 256 white and black specks of spread opacities,
// the same bytes in every process. Designs lay it in tiles over their frames; chalk titles
// erase with it.
#include "GraphicsKit/Canvas/CanvasValues.h"

namespace GraphicsKit::DesignTextures {

// The picture named "grain", made on first use and shared read-only afterwards.
const CanvasImage& grain();

} // namespace GraphicsKit::DesignTextures
