#pragma once
// The take's recording clock: CLOCK_MONOTONIC in nanoseconds. Capture times, journal
// event times, the sound's chunk times and every deadline of the frame writer are
// recording times; the video time of a take and the scene times of its movies are
// measured from it through the take's intervals.
#include <cstdint>

namespace RecordingKit::RecordingClock {

// The current recording time.
std::int64_t now();

} // namespace RecordingKit::RecordingClock
