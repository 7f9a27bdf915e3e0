#include "PlatformKit/Pictures/PixelPicture.h"

namespace PlatformKit {

std::ptrdiff_t PixelPicture::strideFor(int width) {
    const std::ptrdiff_t bytes = static_cast<std::ptrdiff_t>(width) * 4;
    return (bytes + 63) / 64 * 64;
}

PixelPicture::PixelPicture(int width, int height)
    : width(width), height(height), stride(strideFor(width)),
      bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0) {}

} // namespace PlatformKit
