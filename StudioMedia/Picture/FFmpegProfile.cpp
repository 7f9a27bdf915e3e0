#include "StudioMedia/Picture/FFmpegProfile.h"
#include "StudioMedia/Support/PythonJSON.h"

#include <charconv>
#include <cmath>

namespace StudioMedia {

const FFmpegProfile FFmpegProfile::ffmpeg9 {"ffmpeg-9", FFmpegTimestampFormat::microseconds,
                                            LumaRangeConversion::ffmpeg9};
const FFmpegProfile FFmpegProfile::ffmpeg6 {"ffmpeg-6", FFmpegTimestampFormat::sixSignificantDigits,
                                            LumaRangeConversion::legacyToJPEG};

std::optional<FFmpegProfile> FFmpegProfile::named(std::string_view name) {
    if (name == ffmpeg9.name)
        return ffmpeg9;
    if (name == ffmpeg6.name)
        return ffmpeg6;
    return std::nullopt;
}

namespace FFmpegTimestamp {

std::string string(FFmpegTimestampFormat format, std::int64_t pts, std::int32_t timescale) {
    const double value = (1.0 / static_cast<double>(timescale)) * static_cast<double>(pts);
    if (format == FFmpegTimestampFormat::sixSignificantDigits)
        return PythonFloat::cFormat("%.6g", value);
    const double p = value == 0 ? -INFINITY : std::floor(std::log10(std::fabs(value)));
    const int precision = std::isfinite(p) && p < 0 ? 5 - static_cast<int>(p) : 6;
    std::string text = PythonFloat::cFormat("%.*f", precision, value);
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    while (text.size() > 1 && text.back() == '.')
        text.pop_back();
    return text;
}

double seconds(FFmpegTimestampFormat format, std::int64_t pts, std::int32_t timescale) {
    const std::string text = string(format, pts, timescale);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc())
        return (1.0 / static_cast<double>(timescale)) * static_cast<double>(pts);
    return value;
}

} // namespace FFmpegTimestamp

} // namespace StudioMedia
