#include "Recorder/RecordingCore/EventAttribution.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

void EventAttributionIndex::begin(std::int64_t at, std::int64_t scene, const std::string& actionID) {
    const bool follows = spans_.empty() || (spans_.back().end && at >= *spans_.back().end);
    if (at < 0 || scene <= 0 || actionID.empty() || !follows)
        throw RecordingError::invalid("Invalid action attribution boundary.");
    spans_.push_back({at, std::nullopt, {scene, actionID}});
}

void EventAttributionIndex::end(std::int64_t at) {
    if (spans_.empty() || spans_.back().end || at < spans_.back().start)
        throw RecordingError::invalid("No active attribution span or invalid end timestamp.");
    spans_.back().end = at;
}

const EventOwner* EventAttributionIndex::owner(std::int64_t at) const {
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), at,
                                        [](std::int64_t time, const Span& span) { return time < span.start; });
    if (after == spans_.begin())
        return nullptr;
    const Span& candidate = *(after - 1);
    if (!candidate.end || at < *candidate.end)
        return &candidate.owner;
    return nullptr;
}

} // namespace RecordingCore
