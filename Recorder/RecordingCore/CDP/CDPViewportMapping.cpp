#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>
#include <cstdlib>

namespace RecordingCore {

CDPViewportMapping CDPViewportMapping::bind(double windowX, double windowY, const CoordinateRect& viewport,
                                            double cssWidth, double cssHeight) {
    const auto refuse = [] {
        return RecordingError::invalid(
            "CDP viewport dimensions do not match the supplied page rectangle. Verify toolbar offsets and browser zoom.");
    };
    if (!std::isfinite(windowX) || !std::isfinite(windowY) || !viewport.isValid())
        throw refuse();
    const auto cssSizeFits = [](double size) { return std::isfinite(size) && size >= 16 && size <= 32768; };
    if (!cssSizeFits(cssWidth) || !cssSizeFits(cssHeight))
        throw refuse();
    const double scaleX = viewport.width / cssWidth;
    const double scaleY = viewport.height / cssHeight;
    if (!(scaleX >= 0.25 && scaleX <= 4) || !(std::fabs(scaleX - scaleY) <= 0.02))
        throw refuse();
    return {{windowX + viewport.x, windowY + viewport.y, viewport.width, viewport.height}, cssWidth, cssHeight};
}

CursorPoint CDPViewportMapping::cssPoint(const CursorPoint& global) const {
    const auto& v = globalViewport;
    if (!global.isFinite() || !(global.x >= v.x && global.x < v.x + v.width && global.y >= v.y && global.y < v.y + v.height))
        throw RecordingError::invalid("CDP input is limited to the bound page viewport; browser chrome and native dialogs "
                                      "require a separate native take.");
    return {(global.x - v.x) * cssWidth / v.width, (global.y - v.y) * cssHeight / v.height};
}

CursorPoint CDPViewportMapping::globalPoint(const CursorPoint& css) const {
    if (!css.isFinite())
        throw RecordingError::invalid("CSS point must be finite.");
    const auto& v = globalViewport;
    return {v.x + css.x * v.width / cssWidth, v.y + css.y * v.height / cssHeight};
}

CoordinateRect CDPViewportMapping::globalRect(const CoordinateRect& css) const {
    if (!std::isfinite(css.x) || !std::isfinite(css.y) || !std::isfinite(css.width) || !std::isfinite(css.height) ||
        css.width < 0 || css.height < 0)
        throw RecordingError::invalid("CSS rectangle must be finite and non-negative.");
    const CursorPoint origin = globalPoint({css.x, css.y});
    return {origin.x, origin.y, css.width * globalViewport.width / cssWidth, css.height * globalViewport.height / cssHeight};
}

void CDPViewportMapping::validate(double width, double height, double scale, double offsetX, double offsetY) const {
    if (!(std::fabs(width - cssWidth) < 0.5 && std::fabs(height - cssHeight) < 0.5 && std::fabs(scale - 1) < 0.001 &&
          std::fabs(offsetX) < 0.001 && std::fabs(offsetY) < 0.001))
        throw RecordingError::interrupted(
            "CDP viewport/zoom changed or pinch zoom is active. Stop and rebind instead of reusing stale coordinates.");
}

CDPViewportMapping CDPViewportMapping::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredRecord<CoordinateRect>("globalViewport"), reader.requiredNumber("cssWidth"),
            reader.requiredNumber("cssHeight")};
}

JSONValue CDPViewportMapping::json() const {
    return RecordWriter().set("globalViewport", globalViewport.json()).set("cssWidth", cssWidth).set("cssHeight", cssHeight);
}

namespace CDPVisualBinding {

std::optional<double> normalizedError(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.empty() || a.size() != b.size())
        return std::nullopt;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += static_cast<std::uint64_t>(std::abs(int(a[i]) - int(b[i])));
    return static_cast<double>(sum) / (static_cast<double>(a.size()) * 255.0);
}

} // namespace CDPVisualBinding

} // namespace RecordingCore
