#pragma once
// The spans of the frames written into a movie: each frame lasts until the next one
// begins, and the last until the movie's end. Times are presentation nanoseconds from the
// start of the movie.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct FrameSpan {
    std::int64_t start = 0;
    std::int64_t duration = 0;

    static FrameSpan fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const FrameSpan&) const = default;
};

// A plain value used by one frame writer at a time; a refused call changes nothing.
class FrameTimingSequence {
public:
    const std::optional<std::int64_t>& pendingPTS() const { return pendingPTS_; }
    std::int64_t endNanoseconds() const { return endNanoseconds_; }

    // Takes the next frame's time and gives the span of the frame before it, if any.
    // Throws RecordingError invalid for a time below 0, before the last span's end, or
    // not after the pending frame.
    std::optional<FrameSpan> push(std::int64_t time);
    // Ends the last frame at end and gives its span. Throws RecordingError invalid when
    // end is not after the pending frame.
    std::optional<FrameSpan> flush(std::int64_t end);

private:
    std::optional<std::int64_t> pendingPTS_;
    std::int64_t endNanoseconds_ = 0;
};

} // namespace RecordingCore
