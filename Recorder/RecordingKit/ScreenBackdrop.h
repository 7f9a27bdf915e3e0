#pragma once
// The backdrop of a screen take: the picture shown wherever none of the take's apps has a
// window, from the request's colour or picture file, and brought to the movie's size.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "Recorder/RecordingKit/RecordingOptions.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace RecordingKit::ScreenBackdrop {

inline constexpr std::uint64_t maximumFileBytes = 64ull * 1024 * 1024;
inline constexpr std::uint32_t maximumSide = 16384;

struct DeclaredSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const DeclaredSize&) const = default;
};

// The size a PNG or JPEG file declares in its header, read without decoding; none for
// anything else.
std::optional<DeclaredSize> declaredSize(std::string_view bytes);

// A colour as one opaque pixel; a picture file of 1 byte to 64 MiB from a regular file,
// refused before decoding when it declares more than 16384 pixels on a side. Throws
// RecordingError invalid "The background image cannot be read (...)".
std::optional<PlatformKit::PixelPicture> backdrop(const std::optional<ScreenBackground>& background);

// The backdrop scaled to fill width × height, centred, and cropped to it.
PlatformKit::PixelPicture atSize(const PlatformKit::PixelPicture& backdrop, int width, int height);

} // namespace RecordingKit::ScreenBackdrop
