#pragma once
// The audit of a written movie's decoded sample times: every sample must follow the one
// before it without a hole or an overlap, the first must start at zero, and the last must
// end where the container and the request say the movie ends. A movie with holes,
// reordered frames or a silently shortened end is refused instead of delivered.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RecordingCore {

struct VideoTimingReport {
    std::int64_t frameCount = 0;
    std::int64_t firstPTS = 0;
    std::int64_t finalPTS = 0;
    std::int64_t decodedEnd = 0;
    std::int64_t containerDuration = 0;
    std::int64_t expectedDuration = 0;

    static VideoTimingReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const VideoTimingReport&) const = default;
};

// Fed the presentation time and duration of every decoded sample in decoding order, in
// nanoseconds from the start of the movie. A refused sample leaves the audit unchanged.
class VideoTimingAudit {
public:
    // Every validation in the recorder allows 2 ms.
    static constexpr std::int64_t standardTolerance = 2000000;

    // A negative tolerance counts as 0.
    VideoTimingAudit(std::int64_t expectedDuration, std::int64_t tolerance);

    std::int64_t expected() const { return expected_; }
    std::int64_t tolerance() const { return tolerance_; }
    std::int64_t count() const { return count_; }
    std::int64_t first() const { return first_; }
    std::int64_t last() const { return last_; }
    std::int64_t end() const { return end_; }

    // Throws RecordingError invalid.
    void append(std::int64_t pts, std::int64_t duration);
    // Throws RecordingError invalid unless the decoded end and the container's duration
    // both lie within the tolerance of the expected duration.
    VideoTimingReport finish(std::int64_t containerDuration) const;

    // Whether two final-frame signatures differ by at most maximumMeanError grey levels on
    // average. Throws RecordingError invalid for an empty or mismatched pair or a maximum
    // that is not a finite number at least 0.
    static bool signatureMatches(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                 double maximumMeanError);

private:
    std::int64_t expected_;
    std::int64_t tolerance_;
    std::int64_t count_ = 0;
    std::int64_t first_ = 0;
    std::int64_t last_ = -1;
    std::int64_t end_ = 0;
};

} // namespace RecordingCore
