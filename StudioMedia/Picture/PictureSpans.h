#pragma once
// The time spans of a take's movie that the studio plans around: static spans (no picture
// change beyond a text caret), wait spans (the screen kept changing after an action, or an
// AI run of the edited application) and reading spans (held recordings with a purpose).
// All functions are pure.
#include "StudioMedia/Picture/ActivityTimeline.h"
#include "StudioMedia/Support/PythonJSON.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StudioMedia {

// The thresholds of the whole picture analysis.
struct PictureAnalysisParameters {
    std::int64_t scaleWidth = 720;    // frames are shrunk to this width before comparing
    std::int64_t minVal = 24;         // a pixel changed when its luma moved by at least this
    std::int64_t caretMaxWidth = 2;   // a change box at most this wide and
    std::int64_t caretMaxHeight = 14; // this high is a caret, not a change
    double minStaticSeconds = 0.3;
    double clickRingSeconds = 0.4;    // after an action's last input, never a wait
    double minWaitSeconds = 1.5;

    // The seven members in this order; the first four integers, the last three floats.
    JSONValue json() const;
    bool operator==(const PictureAnalysisParameters&) const = default;
};

// Whether a frame's picture changed against the frame before (by more than a caret).
struct FrameChange {
    double seconds = 0;
    bool changed = false;
    bool operator==(const FrameChange&) const = default;
};

struct TimeSpan {
    double start = 0;
    double end = 0;
    bool operator==(const TimeSpan&) const = default;
};

struct WaitSpan {
    double start = 0;
    double end = 0;
    std::optional<std::string> actionId; // the action's event id
    std::string reason;                  // "post-input-activity" or "app-event"
    bool operator==(const WaitSpan&) const = default;
};

struct ReadingSpan {
    double start = 0;
    double end = 0;
    std::string actionId; // the action's event id
    std::string purpose;  // at most 500 Unicode scalars
    bool operator==(const ReadingSpan&) const = default;
};

class PictureSpanError : public std::runtime_error {
public:
    explicit PictureSpanError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

namespace PictureSpans {

// The frames of an ffmpeg bbox filter log ("[Parsed_bbox_N @ ...] n:... pts:... pts_time:...
// x1:... w:... h:..."), in frame order. Throws PictureSpanError.
std::vector<FrameChange> parseBBoxLog(std::string_view log, const PictureAnalysisParameters& parameters);

// Stretches of at least minStaticSeconds without a changed frame, within [0, duration].
// Throws PictureSpanError when frame times go backwards.
std::vector<TimeSpan> staticSpans(const std::vector<FrameChange>& changes, double duration,
                                  const PictureAnalysisParameters& parameters);

std::vector<WaitSpan> waits(const std::vector<ActivityTimeline::Span>& spans, const std::vector<TimeSpan>& staticSpans,
                            const std::vector<ActivityTimeline::AppEvent>& appEvents, double duration,
                            const PictureAnalysisParameters& parameters);

std::vector<ReadingSpan> reading(const std::vector<ActivityTimeline::Span>& spans, double duration);

// The parts of (start, end) that the spans (ordered by start) leave uncovered.
std::vector<std::pair<double, double>> subtract(double start, double end, const std::vector<TimeSpan>& spans);

// Whether the action's wording shows that it plays something back (a wait there is meant).
bool isPlaybackIntent(std::string_view description, std::string_view purpose);

// The value through C's "%.6f" and back; NaN and the infinities unchanged.
double rounded(double value);

// The elements ordered by before(a, b); elements of which neither goes first keep their order.
template <class T, class Before>
std::vector<T> stableSorted(std::vector<T> elements, Before before) {
    std::stable_sort(elements.begin(), elements.end(), before);
    return elements;
}

} // namespace PictureSpans

} // namespace StudioMedia
