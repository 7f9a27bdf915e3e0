#pragma once
// JPEG files of shared pictures, through libjpeg-turbo.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <string>

namespace PlatformKit {

// The baseline JPEG bytes of a picture at a quality from 0 to 1 (libjpeg's scale 0 to 100).
// JPEG holds no alpha: a translucent picture is written as drawn over black. Throws
// std::invalid_argument for an empty picture and std::runtime_error "JPEG encoding failed."
// when the encoder gives up.
std::string encodeJPEG(const PixelPicture& picture, double quality);

} // namespace PlatformKit
