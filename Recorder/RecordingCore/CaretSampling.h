#pragma once
// Sampling the text caret while the agent types: a caret rectangle read in global
// display points becomes movie pixels and the details text of a "text.caret" journal
// event, and a read budget decides between two typed characters whether there is time
// to read the caret at all (a read asks the recorded application and can be slow).
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/CaretTrack.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

namespace CaretTrack {

// The caret in movie pixels, a thin caret widened to one point about its centre; none
// for a caret that is not finite, has a negative width, a height outside (0, 1000]
// points, or lies outside the movie.
std::optional<CoordinateRect> movieRect(const CoordinateRect& caret, const CaptureTransform& transform);
// The rectangle as compact JSON with sorted keys; none when it cannot be encoded.
std::optional<std::string> details(const CoordinateRect& rect);

} // namespace CaretTrack

struct CaretReadBudget {
    // A single read longer than this stops caret reading for the rest of the run.
    std::int64_t slowNanoseconds = 0;
    // The expected duration of the next read.
    std::int64_t expectedNanoseconds = 4000000;
    bool stopped = false;

    // The slow limit is raised to 1 ms.
    explicit CaretReadBudget(std::int64_t slowNanoseconds);

    std::int64_t reserveNanoseconds() const { return 2 * expectedNanoseconds; }
    // Whether to read the caret now, with the next key due at `due` (none: no next key).
    bool allows(std::int64_t now, std::optional<std::int64_t> due) const;
    // Records one read: the expected time moves halfway toward the measured one, never
    // below 1 ms.
    void note(std::int64_t started, std::int64_t ended);

    bool operator==(const CaretReadBudget&) const = default;
};

} // namespace RecordingCore
