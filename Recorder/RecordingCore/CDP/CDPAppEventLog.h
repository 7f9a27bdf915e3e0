#pragma once
// The app events of one recording session: every binding call is counted, admitted at a
// bounded rate (a token bucket), parsed, and the newest 256 events are kept. What the
// agent is shown of an event is its summary.
#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

// A burst of 20 calls, then 20 a second.
struct CDPAppEventRateLimiter {
    static constexpr double burst = 20;
    static constexpr double perSecond = 20;

    double tokens = burst;
    std::optional<std::int64_t> last; // the latest arrival seen, in nanoseconds

    // Refills by the time since the latest arrival (none on the first call; an earlier
    // arrival neither refills nor moves back) and takes a token when there is one.
    bool admit(std::int64_t now);

    bool operator==(const CDPAppEventRateLimiter&) const = default;
};

class CDPAppEventLog {
public:
    static constexpr std::size_t capacity = 256;

    // The admitted event as kept, or none when the call was rate limited or refused.
    // Never fails.
    std::optional<CDPAppEvent> admit(const CDPBindingCall& call);
    // The oldest kept event of exactly that type received at or after since.
    std::optional<CDPAppEvent> first(const std::string& type, std::int64_t since) const;
    // The newest limit events received at or after since, oldest first.
    std::vector<CDPAppEvent> received(std::int64_t since, std::int64_t limit) const;
    // "received", "admitted" (events held now), "rejected" and "rate_limited".
    std::map<std::string, std::uint64_t> counters() const;

    const std::vector<CDPAppEvent>& events() const { return events_; }
    const CDPAppEventRateLimiter& limiter() const { return limiter_; }

private:
    std::vector<CDPAppEvent> events_;
    std::uint64_t received_ = 0;
    std::uint64_t rejected_ = 0;
    std::uint64_t rateLimited_ = 0;
    CDPAppEventRateLimiter limiter_;
};

// An app event as the agent is shown it.
struct CDPAppEventSummary {
    std::string type;
    std::optional<std::string> status;
    std::optional<std::string> span;
    std::optional<std::string> label;
    CDPJSON detail;
    std::optional<CDPAppEventTarget> target;
    std::optional<std::int64_t> afterMilliseconds; // from the reference instant to the arrival

    // The detail decoded (an empty object when it cannot be); whole milliseconds after
    // since, 0 when the event came earlier.
    CDPAppEventSummary(const CDPAppEvent& event, std::optional<std::int64_t> since);
    CDPAppEventSummary() = default;

    static CDPAppEventSummary fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEventSummary&) const = default;
};

} // namespace RecordingCore
