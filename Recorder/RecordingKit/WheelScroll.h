#pragma once
// Wheel scrolling in step with the display: a began phase, the motion's whole points spread
// over the display's frames with at most one delta a frame, and an ended phase, so that a
// recorded scroll moves like a person's.
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/ScrollMotion.h"
#include "Recorder/RecordingKit/VirtualInputController.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace RecordingKit {

namespace WheelScroll {

using Send = std::function<void(std::int64_t pixels, SyntheticEvent::ScrollPhase phase)>;

inline constexpr std::int64_t defaultPeriodNanoseconds = 16'666'667;

// Plays the motion through send, timed on the display's refresh (refresh time and period
// in host-clock nanoseconds; none schedules 60 frames a second from now). A failure inside
// the frame loop first sends the ended phase, then is thrown.
RecordingCore::Task<> play(const RecordingCore::ScrollMotion& motion,
                           std::optional<std::pair<std::int64_t, std::int64_t>> refresh, Send send);

// Sleeps to a deadline in host-clock nanoseconds; a passed deadline only checks cancellation.
RecordingCore::Task<> sleep(std::int64_t deadline);

} // namespace WheelScroll

namespace DisplayRefresh {

// The last refresh and the period of a display: X servers report no frame times, so the
// refresh is now and the period comes from the display's mode (dot clock over the mode's
// total size); none when the display is unknown or its mode has no rate.
std::optional<std::pair<std::int64_t, std::int64_t>> latest(PlatformKit::WindowSystem& windows, std::uint32_t displayID);

} // namespace DisplayRefresh

} // namespace RecordingKit
