#pragma once
// The filmed intervals of a take and the mapping from source-clock time (the host's
// monotonic clock, on which every journal event is stamped) to the time of the take's
// movie, which is the concatenation of those intervals.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct RecordingInterval {
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    // The total length of the intervals before this one.
    std::int64_t videoStart = 0;

    static RecordingInterval fromJSON(const DodedaZid::JSONValue& json, const std::string& path);
    DodedaZid::JSONValue json() const;

    bool operator==(const RecordingInterval&) const = default;
};

// A plain value; its owner (the frame writer) uses it from one serial queue. Every failed
// operation leaves it unchanged.
class RecordingTimeline {
public:
    const std::vector<RecordingInterval>& intervals() const { return intervals_; }
    // The length of the movie filmed so far, not counting an open interval.
    std::int64_t durationNanoseconds() const { return durationNanoseconds_; }
    const std::optional<std::int64_t>& activeStart() const { return activeStart_; }

    void begin(std::int64_t sourceTime);
    void end(std::int64_t sourceTime);
    // The movie time that shows the source time; none when that moment was not filmed.
    std::optional<std::int64_t> map(std::int64_t sourceTime) const;

private:
    std::vector<RecordingInterval> intervals_;
    std::int64_t durationNanoseconds_ = 0;
    std::optional<std::int64_t> activeStart_;
};

} // namespace RecordingCore
