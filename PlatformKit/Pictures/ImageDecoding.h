#pragma once
// Raster picture files (PNG, JPEG, AVIF) decoded into the shared picture layout, told
// apart by their first bytes rather than their names. A picture with an embedded colour
// profile is converted to sRGB, the colour space every drawing works in.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace PlatformKit {

// The most pixels a decoded picture may hold (2^27, a 16384 × 8192 picture): a header
// may claim any size, and the pixels are allocated before they are read.
inline constexpr std::uint64_t maximumPicturePixels = std::uint64_t(1) << 27;

class ImageDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first picture of PNG, JPEG or AVIF bytes. Throws ImageDecodingError for any other
// bytes, a damaged file, a picture of more than maximumPicturePixels pixels or with a
// side longer than 32767 pixels (the largest picture Cairo draws).
PixelPicture decodeImage(std::string_view bytes);

} // namespace PlatformKit
