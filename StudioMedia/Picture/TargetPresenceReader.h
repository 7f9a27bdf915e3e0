#pragma once
// When a clicked control was on screen: the take's movie is sampled around each click, the
// control's rectangle measured as ink against its background, and the times found when it
// appeared before the click and when it went after it.
#include "StudioMedia/Picture/LumaScaler.h"
#include "StudioMedia/Picture/PictureAnalysisError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace StudioMedia {

struct TargetPresenceRequest {
    std::string id;
    double x = 0, y = 0, width = 0, height = 0; // pixels of the movie's picture, rows from the top
    double eventSeconds = 0;                    // from the start of the video track
    bool operator==(const TargetPresenceRequest&) const = default;
};

struct TargetPresenceReading {
    enum class Status { judged, empty, small, unread };
    std::string id;
    Status status = Status::unread;
    std::optional<double> appearsSeconds;
    std::optional<double> goneSeconds;
    bool operator==(const TargetPresenceReading&) const = default;
};
std::string_view toString(TargetPresenceReading::Status status);
std::optional<TargetPresenceReading::Status> parseTargetPresenceStatus(std::string_view word);

struct TargetPresenceParameters {
    std::int64_t samplesPerSecond = 20;
    double inset = 0.1;
    std::int64_t inkLevels = 26;
    double goneShare = 0.62;
    double emptyShare = 0.004;
    double referenceLeadSeconds = 0.15;
    double windowSeconds = 1.2;
    double lookBackSeconds = 4.0;
    double thereShare = 0.6;
    std::int64_t absentFrames = 3;
    bool operator==(const TargetPresenceParameters&) const = default;
};

namespace TargetPresenceMeasure {

// One bit per pixel of a measured picture: set where the pixel is ink.
struct Ink {
    std::vector<std::uint64_t> bits;
    std::int64_t count = 0;
    bool operator==(const Ink&) const = default;
};

struct Result {
    TargetPresenceReading::Status status = TargetPresenceReading::Status::unread;
    std::optional<double> appearsSeconds;
    std::optional<double> goneSeconds;
    bool operator==(const Result&) const = default;
};

struct Crop {
    std::int64_t x = 0, y = 0, width = 0, height = 0, scaledWidth = 0, scaledHeight = 0;
    bool operator==(const Crop&) const = default;
};

// The inset crop of a rectangle in a picture, even-aligned and a multiple of 4 in size, or
// none when it is not finite, not positive, outside the picture or too small.
std::optional<Crop> crop(double x, double y, double width, double height, std::int64_t pictureWidth,
                         std::int64_t pictureHeight, const TargetPresenceParameters& parameters);

// The pixels further than `levels` from the picture's background level.
Ink ink(std::span<const std::uint8_t> picture, std::int64_t levels);

Result measure(const std::vector<Ink>& inks, std::int64_t pixels, const std::vector<double>& times,
               double eventSeconds, const TargetPresenceParameters& parameters);
Result measure(const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<double>& times,
               double eventSeconds, const TargetPresenceParameters& parameters);

} // namespace TargetPresenceMeasure

namespace TargetPresenceReader {

// The readings of the requests, in their order. Throws PictureAnalysisError.
std::vector<TargetPresenceReading> read(const std::filesystem::path& movie,
                                        const std::vector<TargetPresenceRequest>& requests,
                                        const TargetPresenceParameters& parameters);

} // namespace TargetPresenceReader

} // namespace StudioMedia
