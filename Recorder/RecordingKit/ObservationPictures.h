#pragma once
// The picture operations of observations and inspections: a cut of a rectangle, a picture
// redrawn at another size (stretched to fill it), and the small grey thumbnail that
// change detection compares.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace RecordingKit::ObservationPictures {

// The pixels of a rectangle that lies inside the picture; none when it does not.
std::optional<PlatformKit::PixelPicture> cropped(const PlatformKit::PixelPicture& picture, int x, int y, int width,
                                                 int height);
// The picture drawn to fill width × height exactly (its aspect not kept), at high or low
// interpolation quality; none when the bitmap cannot be made.
std::optional<PlatformKit::PixelPicture> scaled(const PlatformKit::PixelPicture& picture, int width, int height,
                                                bool highQuality);
// The whole picture drawn into width × height grey cells, row by row from the top, at low
// interpolation quality; empty when it cannot be made.
std::vector<std::uint8_t> greyThumbnail(const PlatformKit::PixelPicture& picture, int width, int height);

} // namespace RecordingKit::ObservationPictures
