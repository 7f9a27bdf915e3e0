#include "Recorder/RecordingCore/DeliveryAcceptance.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

namespace TutorialDeliveryAcceptance {

bool permitsUnverifiedDispatch(bool recording, std::string_view state, std::optional<std::string_view> mode,
                               std::optional<std::string_view> mechanism, std::string_view evidence,
                               bool virtualRecording) {
    if (!recording || state != "dispatched_unverified" || evidence != "delivery_accepted" || !mode || !mechanism)
        return false;
    if (virtualRecording)
        return *mode == "background" && *mechanism == "window_targeted_events";
    return *mode == "foreground" && *mechanism == "global_events";
}

} // namespace TutorialDeliveryAcceptance

namespace CaptureSizing {

Size fit(double width, double height, std::int64_t maximumWidth, std::int64_t maximumHeight) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || maximumWidth < 64 ||
        maximumWidth > 3840 || maximumHeight < 64 || maximumHeight > 2160)
        throw RecordingError::invalid("Invalid capture dimensions.");
    const double scale = std::min(static_cast<double>(maximumWidth) / width, static_cast<double>(maximumHeight) / height);
    // Both products lie within the bounds, so the conversions are exact and in range.
    const auto even = [](double side) { return 2 * static_cast<std::int64_t>(std::floor(side / 2)); };
    const Size size{even(width * scale), even(height * scale)};
    if (size.width < 64 || size.height < 64)
        throw RecordingError::invalid("Display aspect ratio is too extreme for the selected output bounds.");
    return size;
}

} // namespace CaptureSizing

} // namespace RecordingCore
