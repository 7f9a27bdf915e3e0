#pragma once
// Two decision rules of input delivery: when input dispatched without verification may
// still count as delivered, and the even pixel size of a capture fitted into the selected
// output bounds.
#include <cstdint>
#include <optional>
#include <string_view>

namespace RecordingCore {

namespace TutorialDeliveryAcceptance {
// Only a running recording, the state "dispatched_unverified", the evidence
// "delivery_accepted", and the route of the take: background window-targeted events for
// virtual input, foreground global events otherwise.
bool permitsUnverifiedDispatch(bool recording, std::string_view state, std::optional<std::string_view> mode,
                               std::optional<std::string_view> mechanism, std::string_view evidence,
                               bool virtualRecording);
} // namespace TutorialDeliveryAcceptance

namespace CaptureSizing {
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Size&) const = default;
};
// The display fitted into the bounds (64 to 3840 by 64 to 2160), up or down, each side
// rounded down to an even number. Throws RecordingError invalid.
Size fit(double width, double height, std::int64_t maximumWidth, std::int64_t maximumHeight);
} // namespace CaptureSizing

} // namespace RecordingCore
