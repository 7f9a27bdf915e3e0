#include "Recorder/RecordingCore/CDP/CDPAppEventLog.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

bool CDPAppEventRateLimiter::admit(std::int64_t now) {
    if (last) {
        // The difference of two instants may not fit 64 bits.
        const double elapsed = std::max(0.0, static_cast<double>(now) - static_cast<double>(*last));
        tokens = std::min(burst, tokens + elapsed / 1e9 * perSecond);
        last = std::max(*last, now);
    } else {
        last = now;
    }
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

std::optional<CDPAppEvent> CDPAppEventLog::admit(const CDPBindingCall& call) {
    ++received_;
    if (!limiter_.admit(call.receivedAt())) {
        ++rateLimited_;
        return std::nullopt;
    }
    std::optional<CDPAppEvent> event;
    try {
        event = CDPAppEvent::parse(call);
    } catch (const RecordingError&) {
        ++rejected_;
        return std::nullopt;
    }
    if (events_.size() >= capacity)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() - capacity + 1));
    events_.push_back(*event);
    return event;
}

std::optional<CDPAppEvent> CDPAppEventLog::first(const std::string& type, std::int64_t since) const {
    for (const auto& event : events_)
        if (event.type == type && event.receivedAt >= since)
            return event;
    return std::nullopt;
}

std::vector<CDPAppEvent> CDPAppEventLog::received(std::int64_t since, std::int64_t limit) const {
    std::vector<CDPAppEvent> result;
    if (limit <= 0)
        return result;
    for (const auto& event : events_)
        if (event.receivedAt >= since)
            result.push_back(event);
    if (result.size() > static_cast<std::uint64_t>(limit))
        result.erase(result.begin(), result.end() - limit);
    return result;
}

std::map<std::string, std::uint64_t> CDPAppEventLog::counters() const {
    return {{"received", received_}, {"admitted", events_.size()}, {"rejected", rejected_}, {"rate_limited", rateLimited_}};
}

CDPAppEventSummary::CDPAppEventSummary(const CDPAppEvent& event, std::optional<std::int64_t> since)
    : type(event.type), status(event.status), span(event.span), label(event.label), target(event.target) {
    try {
        detail = readCDPJSON(event.detail);
    } catch (const RecordingError&) {
        detail = JSONValue(JSONObject());
    }
    if (since) {
        // The difference of two instants may not fit 64 bits; its milliseconds do.
        const __int128 after = static_cast<__int128>(event.receivedAt) - *since;
        afterMilliseconds = after > 0 ? static_cast<std::int64_t>(after / 1'000'000) : 0;
    }
}

CDPAppEventSummary CDPAppEventSummary::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPAppEventSummary summary;
    summary.type = reader.requiredString("type");
    summary.status = reader.optionalString("status");
    summary.span = reader.optionalString("span");
    summary.label = reader.optionalString("label");
    summary.detail = reader.required("detail");
    summary.target = reader.optionalRecord<CDPAppEventTarget>("target");
    summary.afterMilliseconds = reader.optionalInt64("afterMilliseconds");
    return summary;
}

JSONValue CDPAppEventSummary::json() const {
    RecordWriter writer;
    writer.set("type", type)
        .setIfPresent("status", status)
        .setIfPresent("span", span)
        .setIfPresent("label", label)
        .set("detail", detail)
        .setIfPresent("target", target);
    if (afterMilliseconds)
        writer.set("afterMilliseconds", jsonInteger(*afterMilliseconds));
    return writer;
}

} // namespace RecordingCore
