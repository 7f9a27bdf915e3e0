#pragma once
// The pixel size of the output video, how one take's picture is scaled into it by default,
// and the few facts of a take's recorder manifest that the compiler needs: pixels per
// point, page zoom and whether the picture shows a whole window with its corners.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace DodedaZid {

struct Take;

// A width and height in whole pixels.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// How one take's picture is scaled into the video when the whole take is shown.
struct TakeScale {
    static constexpr double sharpLimit = 1;
    static constexpr double goodLimit = 1.5;
    static constexpr double enlargedLimit = 2;
    static constexpr double closeLimit = 3;
    static constexpr double appTextPoints = 13;
    static constexpr double textTolerance = 0.5;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<double> pixelsPerPoint;
    double pageZoom = 1;
    PixelSize video;
    // Output pixels per picture pixel in the default view.
    double defaultScale = 0;
    // The default view places the take on a brand canvas with padding (else it is fitted).
    bool canvas = false;

    // The height in video pixels that text needs to read well: videoHeight × 20 / 1080.
    static double readableTextPixels(std::int64_t videoHeight);
    // How many video pixels text of a size in points becomes.
    static double textPixels(double pixelsPerPoint, double pageZoom, double scale, double points);
    // A scale written with at most two decimals: "2", "1.5", "1.37".
    static std::string number(double x);

    bool tooSoft() const { return defaultScale > 1.500000001; }
    // Ordinary application text in the default view, in video pixels.
    std::optional<double> textPixels() const;
    // The zoom, relative to the default view, at which one recording pixel is one video pixel.
    double sharpZoom() const;
    double goodZoom() const;
    // The smallest view (in recording pixels) that is not enlarged: the video's size.
    std::pair<double, double> minimumSharpView() const;
    std::string summary() const;
    JSONValue json() const;

    bool operator==(const TakeScale&) const = default;
};

namespace VideoGeometry {

// The size the output settings ask for, else the size most of the footage has, fitted into
// 7680 × 4320, every side even and at least 2.
PixelSize videoSize(const JSONObject& output, const std::vector<PixelSize>& footage);

// padding: a fraction of the video height, present exactly when the take sits on a canvas.
TakeScale takeScale(std::int64_t width, std::int64_t height, std::optional<double> pixelsPerPoint, double pageZoom,
                    PixelSize video, std::optional<double> padding);

} // namespace VideoGeometry

// Facts of a take's recorder manifest. None of these throws: a missing, oversized or
// malformed manifest gives no pixels per point, page zoom 1 and window corners shown.
namespace TakeFacts {

struct CornerEdges {
    bool top = false;
    bool bottom = false;
    bool operator==(const CornerEdges&) const = default;
};

std::optional<double> pixelsPerPoint(const JSONValue& manifest);
// The first page zoom from 0.25 to 5 of the browser session, then of the capture; else 1.
double pageZoom(const JSONValue& manifest);
bool hasWindowCorners(const JSONValue& manifest);
CornerEdges windowCornerEdges(const JSONValue& manifest);

// The same for a take of a project, reading the manifest beside its movie. Pixels per point
// and page zoom are remembered per version of the manifest file.
std::optional<double> pixelsPerPoint(const ProjectFiles& files, const Take& take);
double pageZoom(const ProjectFiles& files, const Take& take);
bool hasWindowCorners(const ProjectFiles& files, const Take& take);

// The project-relative path of the take's manifest.
std::string manifestPath(const Take& take);

} // namespace TakeFacts

} // namespace DodedaZid
