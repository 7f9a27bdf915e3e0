#pragma once
// Whether the picture a take is about to film stays legible in the tutorial's video: how
// much it is enlarged or shrunk to fill the video, how sharp the display is, how tall
// ordinary 13-point text comes out, and a sharper capture size when the display has room.
// The warning is written for the agent that prepares the take.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct RecordingSharpness {
    // The output video's size and where that size was taken from.
    struct Video {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::string source;

        bool operator==(const Video&) const = default;
    };
    // Pixel heights of 13-point text, one decimal each.
    struct TextPixels {
        double wholeView = 0;
        double sharpestZoom = 0;
        double readable = 0;

        bool operator==(const TextPixels&) const = default;
    };
    // A capture size in logical points that would be sharper, and how it would be shown.
    struct SuggestedCapture {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::string shown;

        bool operator==(const SuggestedCapture&) const = default;
    };
    // The room the display offers for the window, in points.
    struct AvailableCapture {
        double width = 0;
        double height = 0;
    };

    static constexpr double sharpLimit = 1;
    static constexpr double goodLimit = 1.5;
    static constexpr double enlargedLimit = 2;
    static constexpr double studioZoomRoom = 0.72;
    static constexpr double minimumZoomRoom = 1.25;

    Video video;
    std::int64_t recordingWidth = 1;
    std::int64_t recordingHeight = 1;
    double pixelsPerPoint = 1;
    double fitScale = 1;
    std::string shown;
    double sharpZoom = 1;
    TextPixels textPixels;
    std::optional<double> pageZoom;
    std::optional<std::string> warning;
    std::optional<SuggestedCapture> suggestedCapture;

    RecordingSharpness() = default;
    // The assessment of a recording of encodedWidth × encodedHeight pixels, filmed at
    // pointPixelScale pixels per point, for the video. Never fails: an unusable scale
    // counts as 1, an unusable page zoom as absent, a size below 1 as 1.
    RecordingSharpness(std::int64_t encodedWidth, std::int64_t encodedHeight, double pointPixelScale, Video video,
                       bool zoomIntoWork, std::optional<double> pageZoom,
                       std::optional<AvailableCapture> availableCapture);

    // A number for labels and messages: rounded to two decimals, written with as few
    // decimals as show it (2, 1.5, 1.33).
    static std::string text(double value);

    static RecordingSharpness fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const RecordingSharpness&) const = default;
};

} // namespace RecordingCore
