#pragma once
// The bicubic luma scaler of the picture analysis: ffmpeg's software scaler arithmetic for
// one 8-bit plane (bicubic, bit-exact, accurate rounding), so a frame shrunk here equals,
// byte for byte, the one ffmpeg's scale filter makes of it.
#include "StudioMedia/Picture/FFmpegProfile.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace StudioMedia {

// The resampling filter of one axis: output sample i reads `size` source samples from
// positions[i] on, weighted by row i of the coefficients (which sum to `one`).
struct SwsFilter {
    std::int32_t size = 1;
    std::vector<std::int32_t> positions;
    std::vector<std::int16_t> coefficients; // destination count × size, row-major

    // The bicubic filter (B = 0, C = 0.6) from sourceSize to destinationSize samples with
    // `one` as the fixed-point 1.0. Throws std::invalid_argument when sourceSize < 3,
    // destinationSize < 1, one == 0 or the sizes are beyond what the arithmetic holds.
    static SwsFilter bicubic(std::int64_t sourceSize, std::int64_t destinationSize, std::int64_t one);

    bool operator==(const SwsFilter&) const = default;
};

class LumaScaler {
public:
    // Throws std::invalid_argument when a filter cannot be made for these sizes.
    LumaScaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height,
               LumaRangeConversion range);

    // The even height that keeps the source's aspect at the given width (ffmpeg's "-2").
    static std::int64_t ffmpegHeight(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t width);

    // Scales the plane at source (rows bytesPerRow apart) into width × height packed bytes.
    // Safe to call on many threads at once.
    void scale(const std::uint8_t* source, std::ptrdiff_t bytesPerRow, std::uint8_t* into) const;

    std::int32_t sourceWidth() const { return sourceWidth_; }
    std::int32_t sourceHeight() const { return sourceHeight_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    LumaRangeConversion range() const { return range_; }
    const SwsFilter& horizontal() const { return horizontal_; }
    const SwsFilter& vertical() const { return vertical_; }

private:
    std::int32_t sourceWidth_, sourceHeight_, width_, height_;
    LumaRangeConversion range_;
    SwsFilter horizontal_; // one = 16384
    SwsFilter vertical_;   // one = 4096
};

} // namespace StudioMedia
