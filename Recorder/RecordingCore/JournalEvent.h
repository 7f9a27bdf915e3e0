#pragma once
// One line of a take's append-only journal events.jsonl: a time-stamped account of one
// thing that happened during the take. The take manifest also holds one, as the event
// that interrupted the take.
#include "Recorder/RecordingCore/CDP/CDPAppEventFields.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

// How a journal event's `receiverStart` date is written: a number of seconds since
// 2001-01-01T00:00:00Z in a journal line, ISO 8601 text inside the manifest.
using EventDateForm = DateForm;

struct JournalEvent {
    std::string kind;
    std::int64_t sourceNanoseconds = 0;
    std::optional<std::int64_t> videoNanoseconds;
    std::optional<std::int64_t> scene;
    std::optional<std::string> actionID;
    std::optional<CursorPoint> point;
    std::optional<CursorPoint> videoPoint;
    std::optional<std::int64_t> button;
    std::optional<std::int64_t> keyCode;
    std::optional<std::uint64_t> modifiers;
    std::optional<std::string> details;
    std::optional<CursorShape> cursorShape;
    std::optional<std::string> shapeSource;
    std::optional<std::string> eventOrigin;
    std::optional<std::int32_t> sourceProcessID;
    std::optional<std::int32_t> targetProcessID;
    std::optional<std::int32_t> observedForegroundProcessID;
    std::optional<std::uint32_t> rawEventType;
    std::optional<std::int64_t> sourceUserData;
    std::optional<std::string> focusLeaseID;
    // When the receiving application was launched: seconds since 2001-01-01T00:00:00Z,
    // the platform's date value, kept as it is so that it reads back unchanged.
    std::optional<double> receiverStart;
    std::optional<std::uint64_t> dispatchSequence;
    std::optional<std::string> inputRoute;
    std::optional<CDPAppEventFields> app;

    JournalEvent() = default;
    JournalEvent(std::string kind, std::int64_t sourceNanoseconds) : kind(std::move(kind)), sourceNanoseconds(sourceNanoseconds) {}

    static JournalEvent fromJSON(const JSONValue& json, const std::string& path,
                                 EventDateForm dates = EventDateForm::referenceSeconds);
    JSONValue json(EventDateForm dates = EventDateForm::referenceSeconds) const;

    bool operator==(const JournalEvent&) const = default;
};

} // namespace RecordingCore
