#pragma once
// The frame scanner of the picture analysis: every frame of a take's screen movie, shrunk
// to the analysis width, compared with the frame before it. The result gives the changed
// frames for the span rules, or the same text ffmpeg's bbox filter logs.
#include "StudioMedia/Picture/FFmpegProfile.h"
#include "StudioMedia/Picture/PictureAnalysisError.h"
#include "StudioMedia/Picture/PictureSpans.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace StudioMedia {

// Inclusive pixel corners of the changed pixels in the scaled frame.
struct BoundingBox {
    std::int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::int64_t width() const { return x2 - x1 + 1; }
    std::int64_t height() const { return y2 - y1 + 1; }
    bool operator==(const BoundingBox&) const = default;
};

struct FrameDifference {
    std::int64_t index = 0;
    std::int64_t pts = 0; // of the later frame of the pair, in the scan's time scale
    std::optional<BoundingBox> box;
    bool operator==(const FrameDifference&) const = default;
};

struct FrameScan {
    std::int64_t sourceWidth = 0, sourceHeight = 0;
    std::int64_t scaledWidth = 0, scaledHeight = 0;
    std::int32_t timescale = 1;
    std::int64_t frameCount = 0;
    bool fullRange = false;
    std::string codec;
    std::vector<FrameDifference> differences;

    // One change per difference: a box larger than a caret is a change.
    std::vector<FrameChange> changes(const PictureAnalysisParameters& parameters,
                                     FFmpegTimestampFormat timestamps) const;
    // The lines ffmpeg's bbox filter logs for the same frames.
    std::string bboxLog(FFmpegTimestampFormat timestamps) const;
};

class MovieFrameScanner {
public:
    MovieFrameScanner(PictureAnalysisParameters parameters, LumaRangeConversion range, std::int64_t batchSize);

    // Reads the movie's first video track. Throws PictureAnalysisError.
    FrameScan scan(const std::filesystem::path& movie, std::optional<std::int64_t> frameLimit = std::nullopt) const;

    const PictureAnalysisParameters& parameters() const { return parameters_; }
    LumaRangeConversion range() const { return range_; }
    std::int64_t batchSize() const { return batchSize_; }

private:
    PictureAnalysisParameters parameters_;
    LumaRangeConversion range_;
    std::int64_t batchSize_;
};

} // namespace StudioMedia
