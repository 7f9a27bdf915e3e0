#include "Recorder/RecordingCore/CaptureGeometry.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 2> areaWords = {"window", "content"};
} // namespace

std::string_view toString(CaptureArea area) { return areaWords[static_cast<std::size_t>(area)]; }

std::optional<CaptureArea> parseCaptureArea(std::string_view word) { return caseOfWord<CaptureArea>(areaWords, word); }

std::string CaptureSizeMismatch::text(double value) {
    char buffer[400];
    if (std::isfinite(value) && value == std::trunc(value))
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

CaptureSizeMismatch::CaptureSizeMismatch(CoordinateRect actual, double requestedWidth, double requestedHeight)
    : actual_(actual), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {
    description_ = "The selected capture area is " + text(actual.width) + " × " + text(actual.height) +
                   " points; the take asks for " + text(requestedWidth) + " × " + text(requestedHeight) +
                   ". Call recording_prepare with the same window and size, then start again.";
}

CoordinateRect CaptureFraming::rectangle(double windowWidth, double windowHeight,
                                         const std::optional<CoordinateRect>& renderer) const {
    if (width.has_value() != height.has_value())
        throw RecordingError::invalid("Capture size requires both width and height in 16–16384 logical points.");
    if (width) {
        const auto validSide = [](double side) { return std::isfinite(side) && side >= 16 && side <= 16384; };
        if (!validSide(*width) || !validSide(*height))
            throw RecordingError::invalid("Capture size requires both width and height in 16–16384 logical points.");
    }

    CoordinateRect chosen;
    if (area == CaptureArea::window) {
        chosen = {0, 0, windowWidth, windowHeight};
    } else if (renderer) {
        chosen = *renderer;
    } else if (contentRect) {
        chosen = *contentRect;
    } else {
        throw RecordingError::invalid(
            "Content capture needs a verified CDP viewport, a window whose title bar and toolbar can be measured, "
            "or an explicitly inspected window-local content_rect. This app draws its own header: inspect its "
            "content rectangle, or record the whole window.");
    }

    if (!chosen.isValid() || chosen.x < 0 || chosen.y < 0 || chosen.x + chosen.width > windowWidth ||
        chosen.y + chosen.height > windowHeight)
        throw RecordingError::invalid("Capture rectangle must fit entirely inside the selected window.");
    return chosen;
}

void CaptureFraming::verifySize(const CoordinateRect& rectangle) const {
    if (!width || !height)
        return;
    if (std::abs(rectangle.width - *width) > 0.5 || std::abs(rectangle.height - *height) > 0.5)
        throw CaptureSizeMismatch(rectangle, *width, *height);
}

CaptureFraming CaptureFraming::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CaptureFraming framing;
    framing.area = reader.requiredWord<CaptureArea>("area", parseCaptureArea);
    framing.width = reader.optionalNumber("width");
    framing.height = reader.optionalNumber("height");
    framing.contentRect = reader.optionalRecord<CoordinateRect>("contentRect");
    return framing;
}

JSONValue CaptureFraming::json() const {
    return RecordWriter()
        .set("area", toString(area))
        .setIfPresent("width", width)
        .setIfPresent("height", height)
        .setIfPresent("contentRect", contentRect);
}

std::optional<double> ResolvedCaptureGeometry::pageZoomOf(std::optional<double> devicePixelRatio,
                                                          double pointPixelScale) {
    if (!devicePixelRatio || !std::isfinite(*devicePixelRatio) || *devicePixelRatio <= 0 ||
        !std::isfinite(pointPixelScale) || pointPixelScale <= 0)
        return std::nullopt;
    const double zoom = std::round(*devicePixelRatio / pointPixelScale * 1000) / 1000;
    if (zoom < 0.249 || zoom > 5.001)
        return std::nullopt;
    return zoom;
}

ResolvedCaptureGeometry ResolvedCaptureGeometry::withPageZoom(std::optional<double> devicePixelRatio) const {
    ResolvedCaptureGeometry copy = *this;
    copy.pageZoom = pageZoomOf(devicePixelRatio, pointPixelScale);
    return copy;
}

ResolvedCaptureGeometry ResolvedCaptureGeometry::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ResolvedCaptureGeometry geometry;
    geometry.area = reader.requiredWord<CaptureArea>("area", parseCaptureArea);
    geometry.window = reader.requiredRecord<CoordinateRect>("window");
    geometry.rectangle = reader.requiredRecord<CoordinateRect>("rectangle");
    geometry.encodedWidth = reader.requiredInt64("encodedWidth");
    geometry.encodedHeight = reader.requiredInt64("encodedHeight");
    geometry.pointPixelScale = reader.requiredNumber("pointPixelScale");
    geometry.pageZoom = reader.optionalNumber("pageZoom");
    return geometry;
}

JSONValue ResolvedCaptureGeometry::json() const {
    return RecordWriter()
        .set("area", toString(area))
        .set("window", window.json())
        .set("rectangle", rectangle.json())
        .set("encodedWidth", jsonInteger(encodedWidth))
        .set("encodedHeight", jsonInteger(encodedHeight))
        .set("pointPixelScale", pointPixelScale)
        .setIfPresent("pageZoom", pageZoom);
}

namespace WindowBars {

const std::set<std::string, std::less<>>& contentRoles() {
    static const std::set<std::string, std::less<>> roles = {"AXWebArea", "AXScrollArea", "AXTable",  "AXOutline",
                                                             "AXList",    "AXBrowser",    "AXTextArea"};
    return roles;
}

std::optional<double> height(const std::vector<Element>& elements, double windowWidth, double windowHeight) {
    std::optional<double> candidate;
    for (const Element& element : elements) {
        const CoordinateRect& frame = element.frame;
        if ((element.role == "AXToolbar" || element.role == "AXTabGroup") && frame.y <= 160 && frame.height <= 120 &&
            frame.width >= windowWidth * 0.5)
            candidate = std::max(candidate.value_or(frame.y + frame.height), frame.y + frame.height);
    }
    if (!candidate) {
        // No toolbar: a window with a close button has a title bar, which ends where the
        // first wide element below the window begins.
        const bool hasCloseButton = std::any_of(elements.begin(), elements.end(), [](const Element& element) {
            return element.depth == 1 && element.subrole == "AXCloseButton";
        });
        if (!hasCloseButton)
            return std::nullopt;
        for (const Element& element : elements) {
            if (element.depth != 1 || element.role == "AXButton" || element.role == "AXStaticText" ||
                element.role == "AXImage" || element.frame.width < windowWidth * 0.5)
                continue;
            candidate = std::min(candidate.value_or(element.frame.y), element.frame.y);
        }
        if (!candidate || *candidate > 80)
            return std::nullopt;
    }
    if (*candidate > 0.5 && *candidate < windowHeight - 16)
        return candidate;
    return std::nullopt;
}

std::optional<CoordinateRect> content(const std::vector<Element>& elements, double windowWidth, double windowHeight) {
    const auto bars = height(elements, windowWidth, windowHeight);
    if (!bars)
        return std::nullopt;
    return CoordinateRect{0, *bars, windowWidth, windowHeight - *bars};
}

} // namespace WindowBars

} // namespace RecordingCore
