#include "Recorder/RecordingKit/RecordingClock.h"

#include <ctime>

namespace RecordingKit::RecordingClock {

std::int64_t now() {
    timespec time {};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace RecordingKit::RecordingClock
