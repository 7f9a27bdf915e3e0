#pragma once
// What the recorder makes of a whole frame: its final-frame signature, a 32 × 18 picture
// of 8-bit grey samples (576 bytes, top row first) that the frame writer, the pointer
// movie renderer and the video validator all make the same way so that two of them can
// be compared; and its PNG encoding for a person to inspect.
#include "PlatformKit/Pictures/PNG.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RecordingKit {

using PlatformKit::PixelPicture;

inline constexpr int signatureWidth = 32;
inline constexpr int signatureHeight = 18;

// The whole frame squeezed into 32 × 18 regardless of its aspect ratio, each sample the
// mean luminance of the pixels it covers. Empty for an empty picture.
std::vector<std::uint8_t> finalFrameSignature(const PixelPicture& picture);

using PlatformKit::encodePNG;

} // namespace RecordingKit
