#pragma once
// The text caret's positions during an action, as the journal's "text.caret" events
// record them and activity.json lists them.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct ActivityCaretSample {
    std::int64_t timeNanoseconds = 0;
    double seconds = 0;
    CoordinateRect rect;

    ActivityCaretSample() = default;
    ActivityCaretSample(std::int64_t timeNanoseconds, CoordinateRect rect);

    static ActivityCaretSample fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActivityCaretSample&) const = default;
};

namespace CaretTrack {

inline constexpr std::string_view journalKind = "text.caret";
inline constexpr std::size_t maximumSamplesPerEntry = 600;

// The caret rectangle a journal event's details hold: a JSON object of x, y, width and
// height of at most 256 UTF-8 bytes that makes a valid rectangle; else none.
std::optional<CoordinateRect> rect(const std::optional<std::string>& details);

// At most limit samples spread evenly over the list, the first and the last kept.
std::vector<ActivityCaretSample> thinned(const std::vector<ActivityCaretSample>& samples, std::int64_t limit);

} // namespace CaretTrack

} // namespace RecordingCore
