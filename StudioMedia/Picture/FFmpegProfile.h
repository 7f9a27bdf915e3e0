#pragma once
// The two ffmpeg behaviours a picture analysis can follow: how frame times are written
// (ffmpeg up to 6 prints six significant digits, later ones microseconds) and how
// limited-range luma is stretched to full range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace StudioMedia {

// The luma range conversion of the horizontal scaling pass (its integer code is the kernel's).
enum class LumaRangeConversion : std::int32_t { none = 0, legacyToJPEG = 1, ffmpeg9 = 2 };

enum class FFmpegTimestampFormat { sixSignificantDigits = 0, microseconds = 1 };

namespace FFmpegTimestamp {
// The frame time pts × (1 / timescale) as ffmpeg's bbox filter prints it.
std::string string(FFmpegTimestampFormat format, std::int64_t pts, std::int32_t timescale);
// The number that text reads, so the seconds carry exactly the text's precision.
double seconds(FFmpegTimestampFormat format, std::int64_t pts, std::int32_t timescale);
} // namespace FFmpegTimestamp

struct FFmpegProfile {
    std::string name;
    FFmpegTimestampFormat timestamps = FFmpegTimestampFormat::microseconds;
    LumaRangeConversion range = LumaRangeConversion::ffmpeg9;

    static const FFmpegProfile ffmpeg9; // "ffmpeg-9"
    static const FFmpegProfile ffmpeg6; // "ffmpeg-6"
    // The profile of that name, or none.
    static std::optional<FFmpegProfile> named(std::string_view name);

    bool operator==(const FFmpegProfile&) const = default;
};

} // namespace StudioMedia
