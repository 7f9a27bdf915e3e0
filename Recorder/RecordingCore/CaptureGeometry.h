#pragma once
// What a take films: the whole window or its content area, the rule that turns that
// request into one rectangle inside the window, the check of a requested size, the page
// zoom of a browser take, and the measurement of a window's title bar and toolbar from
// its accessibility elements. Rectangles are window-local points, y growing downward.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class CaptureArea { window, content };
std::string_view toString(CaptureArea);
std::optional<CaptureArea> parseCaptureArea(std::string_view);

// A requested size did not come out: the take would film another size than it asks for.
class CaptureSizeMismatch : public std::exception {
public:
    CaptureSizeMismatch(CoordinateRect actual, double requestedWidth, double requestedHeight);

    const CoordinateRect& actual() const { return actual_; }
    double requestedWidth() const { return requestedWidth_; }
    double requestedHeight() const { return requestedHeight_; }

    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // A whole number without a decimal point, any other with one decimal (1279.5).
    static std::string text(double value);

    bool operator==(const CaptureSizeMismatch& other) const {
        return actual_ == other.actual_ && requestedWidth_ == other.requestedWidth_ &&
               requestedHeight_ == other.requestedHeight_;
    }

private:
    CoordinateRect actual_;
    double requestedWidth_;
    double requestedHeight_;
    std::string description_;
};

// The capture request of a take.
struct CaptureFraming {
    CaptureArea area = CaptureArea::window;
    std::optional<double> width;
    std::optional<double> height;
    // A window-local content rectangle that was explicitly inspected.
    std::optional<CoordinateRect> contentRect;

    // The capture rectangle, window-local. renderer is a content rectangle the caller
    // measured (a verified browser viewport, or the area below the window bars). Throws
    // RecordingError invalid.
    CoordinateRect rectangle(double windowWidth, double windowHeight,
                             const std::optional<CoordinateRect>& renderer = std::nullopt) const;
    // Throws CaptureSizeMismatch when a requested size differs by more than half a point.
    void verifySize(const CoordinateRect& rectangle) const;

    static CaptureFraming fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CaptureFraming&) const = default;
};

// What a take actually films, kept in the take manifest.
struct ResolvedCaptureGeometry {
    CaptureArea area = CaptureArea::window;
    // The recorded window's bounds in screen points.
    CoordinateRect window;
    // The filmed rectangle, window-local, in points.
    CoordinateRect rectangle;
    std::int64_t encodedWidth = 0;
    std::int64_t encodedHeight = 0;
    // Movie pixels per point of the filmed display.
    double pointPixelScale = 1;
    // The zoom of a browser page being recorded.
    std::optional<double> pageZoom;

    // The page zoom that a device pixel ratio means at a scale, to three decimals, when it
    // lies from 0.249 to 5.001.
    static std::optional<double> pageZoomOf(std::optional<double> devicePixelRatio, double pointPixelScale);
    // A copy whose page zoom follows the ratio; no ratio clears it.
    ResolvedCaptureGeometry withPageZoom(std::optional<double> devicePixelRatio) const;

    static ResolvedCaptureGeometry fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ResolvedCaptureGeometry&) const = default;
};

// The height of a window's title bar and toolbar, measured from its accessibility
// elements.
namespace WindowBars {

struct Element {
    std::string role;
    std::optional<std::string> subrole;
    // Window-local, in points.
    CoordinateRect frame;
    // 1 for a direct child of the window, one more per level below.
    std::int64_t depth = 1;

    bool operator==(const Element&) const = default;
};

// Roles that mark content rather than chrome; the element gathering lists such an element
// but does not descend into it.
const std::set<std::string, std::less<>>& contentRoles();

std::optional<double> height(const std::vector<Element>& elements, double windowWidth, double windowHeight);
// The area below the bars: the whole width, from the bar height down.
std::optional<CoordinateRect> content(const std::vector<Element>& elements, double windowWidth, double windowHeight);

} // namespace WindowBars

} // namespace RecordingCore
