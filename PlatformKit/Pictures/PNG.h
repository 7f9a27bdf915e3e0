#pragma once
// PNG files of shared pictures, through Cairo's encoder and decoder.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <string>
#include <string_view>

namespace PlatformKit {

// The PNG bytes of a picture. Throws std::runtime_error "PNG encoding failed." when the
// encoder gives up, and std::invalid_argument for an empty picture.
std::string encodePNG(const PixelPicture& picture);

// The picture that PNG bytes hold, converted to the shared layout. Throws
// std::runtime_error "Not a readable PNG picture." for anything else.
PixelPicture decodePNG(std::string_view bytes);

} // namespace PlatformKit
