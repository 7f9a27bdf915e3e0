#pragma once
// The wait after an action's input until the recorded picture has been quiet for a quiet
// time, or a cap: the decision at each poll, the sleep between polls, the tests that tell
// a change that counts from a caret blink, and the result with its journal text. Times
// are nanoseconds of the monotonic host clock.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace RecordingCore {

struct VisualSettleResult {
    std::int64_t settledAt = 0;
    bool timedOut = false;
    std::int64_t waitedMilliseconds = 0;
    std::int64_t quietMilliseconds = 0;
    std::int64_t capMilliseconds = 0;

    // The compact journal text, {"timedOut":…,"waitedMs":…}.
    std::string journalDetails() const;

    static VisualSettleResult fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const VisualSettleResult&) const = default;
};

class VisualSettlePolicy {
public:
    static constexpr std::int64_t defaultQuietMilliseconds = 250;
    static constexpr std::int64_t pollNanoseconds = 25'000'000;
    static constexpr double sampleSpacingPoints = 3.0;
    static constexpr int sampleTolerance = 12;
    static constexpr double caretMaximumWidthPoints = 2.0;
    static constexpr double caretMaximumHeightPoints = 48.0;

    struct Wait {
        bool operator==(const Wait&) const = default;
    };
    using Decision = std::variant<Wait, VisualSettleResult>;

    // Both durations 0 to 10000 ms; throws RecordingError invalid.
    VisualSettlePolicy(std::int64_t since, std::int64_t startedAt, std::int64_t quietMilliseconds,
                       std::int64_t capMilliseconds);

    // Quiet is tested before the cap.
    Decision decide(std::int64_t now, std::int64_t lastVisualChange) const;
    // Nanoseconds to the next end, held to 1 to 25 ms.
    std::int64_t pollDelay(std::int64_t now, std::int64_t lastVisualChange) const;

    // Two samplings of one grid (BGRA pixels, blue in the lowest byte) differ in a way
    // that counts: more than the tolerance on a colour channel, and not a single column
    // of at most 48 points (a caret).
    static bool sampledPixelsIndicateChange(std::span<const std::uint32_t> previous, std::span<const std::uint32_t> current,
                                            std::int64_t columns, std::int64_t spacing, double pixelsPerPoint, int tolerance);
    // From the capture's dirty rectangles in pixels: a change when one is wider than 2
    // points with a positive height; none without a list.
    static std::optional<bool> dirtyRectsIndicateChange(const std::optional<std::vector<CoordinateRect>>& rects,
                                                        double pixelsPerPoint);

    std::int64_t since() const { return since_; }
    std::int64_t startedAt() const { return startedAt_; }
    std::int64_t quietMilliseconds() const { return quietMilliseconds_; }
    std::int64_t capMilliseconds() const { return capMilliseconds_; }

    bool operator==(const VisualSettlePolicy&) const = default;

private:
    std::int64_t since_;
    std::int64_t startedAt_;
    std::int64_t quietMilliseconds_;
    std::int64_t capMilliseconds_;
};

} // namespace RecordingCore
