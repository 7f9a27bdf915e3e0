#pragma once
// Which scene and recorded action own a moment of the take: spans of the recording
// intervals, opened when an interval begins for an action and closed when recording
// pauses. The frame writer stamps every journal event with the owner of its source time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct EventOwner {
    std::int64_t scene = 0;
    std::string actionID;

    bool operator==(const EventOwner&) const = default;
};

class EventAttributionIndex {
public:
    struct Span {
        std::int64_t start = 0;
        std::optional<std::int64_t> end;
        EventOwner owner;

        bool operator==(const Span&) const = default;
    };

    // Opens a span; refused (RecordingError invalid) for a negative time, a scene below 1,
    // an empty action id, a span still open or a time before the previous span's end.
    void begin(std::int64_t at, std::int64_t scene, const std::string& actionID);
    // Closes the open span; refused without one or before its start.
    void end(std::int64_t at);
    // The owner of a source time: the span covering [start, end), an open span every
    // time from its start on.
    const EventOwner* owner(std::int64_t at) const;

    const std::vector<Span>& spans() const { return spans_; }

private:
    std::vector<Span> spans_;
};

} // namespace RecordingCore
