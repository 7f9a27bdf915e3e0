#pragma once
// Which delivered capture frames enter a scene movie, and how evenly the capture kept up.
// Frames are admitted to a slot grid at the capture rate and surplus frames dropped; per
// interval (one action's filming) the cadence counts delivered, kept, surplus, clamped,
// idle and missed frames, measures frame gaps and stamp leads, the longest still time
// during a scroll, and the frames missed at the movie's own rate. Times are host-clock
// nanoseconds.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

class CaptureCadence {
public:
    // The statistics of one interval.
    struct Summary {
        std::int64_t fps = 0;
        double seconds = 0;
        std::int64_t delivered = 0;
        std::int64_t kept = 0;
        std::int64_t surplus = 0;
        std::int64_t clamped = 0;
        std::int64_t idle = 0;
        std::int64_t missed = 0;
        std::optional<double> intervalP50Milliseconds;
        std::optional<double> intervalP95Milliseconds;
        std::optional<double> intervalMaxMilliseconds;
        std::optional<double> stampLeadP50Milliseconds;
        std::optional<double> stampLeadMaxMilliseconds;
        std::optional<double> scrollStillMaxMilliseconds;
        std::optional<double> scrollStillLimitMilliseconds;
        std::optional<std::int64_t> videoFPS;
        std::optional<std::int64_t> videoPeriods;
        std::optional<std::int64_t> videoMissed;

        Summary() = default;
        explicit Summary(std::int64_t fps) : fps(fps) {}

        // The share of capture-rate frames missed, in whole percent.
        std::int64_t missedShare() const;
        // The share of movie-rate frames missed, in whole percent, when the movie rate
        // was counted.
        std::optional<std::int64_t> videoMissedShare() const;
        // Recorded as the quality warning "capture_cadence_low" when more than a tenth of
        // the frames were missed over at least a second and 30 kept frames.
        std::optional<std::string> warning() const;
        // Recorded as "scroll_motion_gap" when the picture stood still longer than the
        // scroll's limit.
        std::optional<std::string> scrollWarning() const;

        static Summary fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;

        bool operator==(const Summary&) const = default;
    };

    // One frame at 60 frames per second: the stamp of a frame leads its grid time by it.
    static constexpr std::int64_t lead = 16666667;

    // The capture rate (at least 1) and the movie's rate, kept only when it is lower.
    explicit CaptureCadence(std::int64_t fps, std::optional<std::int64_t> videoFPS = std::nullopt);

    std::int64_t fps() const { return fps_; }
    const std::optional<std::int64_t>& videoFPS() const { return videoFPS_; }
    std::int64_t anchor() const { return anchor_; }
    const std::optional<std::int64_t>& lastKept() const { return lastKept_; }
    std::int64_t lastSlot() const { return lastSlot_; }
    const Summary& summary() const { return summary_; }

    // The frame's grid time when it is kept, none when it is dropped as surplus.
    std::optional<std::int64_t> admit(std::int64_t stamped, std::int64_t arrived);
    // The capture source reported an unchanged screen: the next gap does not count.
    void noteIdle();
    // The next frame starts a new grid.
    void restart();
    void noteChange(std::int64_t at);
    void noteScroll(std::int64_t from, std::int64_t to, double limitMilliseconds);
    void beginInterval();
    // The interval's statistics; a new interval begins.
    Summary finishInterval(std::int64_t nanoseconds);

private:
    struct Scroll {
        std::int64_t from;
        std::int64_t to;
        double limit;
    };

    std::int64_t period() const { return 1000000000 / fps_; }
    std::int64_t keep(std::int64_t time, std::int64_t slot, std::int64_t anchor, std::int64_t gap);

    std::int64_t fps_;
    std::optional<std::int64_t> videoFPS_;
    std::int64_t anchor_ = 0;
    std::optional<std::int64_t> lastKept_;
    std::int64_t lastSlot_ = 0;
    bool idleSinceKept_ = false;
    Summary summary_;
    std::vector<std::int64_t> intervals_;
    std::vector<std::int64_t> leads_;
    std::vector<std::int64_t> changes_;
    std::vector<Scroll> scrolls_;
    std::int64_t changingNanoseconds_ = 0;
    std::int64_t videoMissed_ = 0;
};

} // namespace RecordingCore
