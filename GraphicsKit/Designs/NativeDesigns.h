#pragma once
// The native designs' table of thumbnail layouts: three choices per design.
#include "GraphicsKit/Brand/BrandDesign.h"
#include "GraphicsKit/Thumbnail/ThumbnailLayouts.h"

#include <map>
#include <vector>

namespace GraphicsKit::NativeDesigns {

const std::map<BrandDesign, std::vector<ThumbnailLayouts::Option>>& thumbnailLayouts();

} // namespace GraphicsKit::NativeDesigns
