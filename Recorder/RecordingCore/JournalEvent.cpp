#include "Recorder/RecordingCore/JournalEvent.h"

#include "PlatformKit/System/ISO8601.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <chrono>
#include <cmath>

namespace RecordingCore {

namespace {

// 2001-01-01T00:00:00Z, the platform's reference date, in seconds since 1970.
constexpr double referenceDateOffset = 978307200.0;

JSONValue dateValue(double secondsSinceReference, EventDateForm form) {
    if (form == EventDateForm::referenceSeconds)
        return secondsSinceReference;
    const double unixSeconds = std::floor(secondsSinceReference + referenceDateOffset);
    const auto time = std::chrono::system_clock::time_point(
        std::chrono::seconds(static_cast<std::int64_t>(std::isfinite(unixSeconds) ? unixSeconds : 0)));
    return PlatformKit::iso8601Text(time);
}

std::optional<double> readDate(const RecordReader& reader, std::string_view key, EventDateForm form) {
    if (!reader.member(key))
        return std::nullopt;
    if (form == EventDateForm::referenceSeconds)
        return reader.requiredNumber(key);
    const auto text = reader.requiredString(key);
    const auto time = PlatformKit::parseISO8601(text);
    if (!time)
        throw RecordingError::invalid(reader.pathOf(key) + ": must be an ISO 8601 date.");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count();
    return static_cast<double>(seconds) - referenceDateOffset;
}

} // namespace

JournalEvent JournalEvent::fromJSON(const JSONValue& json, const std::string& path, EventDateForm dates) {
    const RecordReader reader(json, path);
    JournalEvent event(reader.requiredString("kind"), reader.requiredInt64("sourceNanoseconds"));
    event.videoNanoseconds = reader.optionalInt64("videoNanoseconds");
    event.scene = reader.optionalInt64("scene");
    event.actionID = reader.optionalString("actionID");
    event.point = reader.optionalRecord<CursorPoint>("point");
    event.videoPoint = reader.optionalRecord<CursorPoint>("videoPoint");
    event.button = reader.optionalInt64("button");
    event.keyCode = reader.optionalInt64("keyCode");
    event.modifiers = reader.optionalUInt64("modifiers");
    event.details = reader.optionalString("details");
    event.cursorShape = reader.optionalWord<CursorShape>("cursorShape", parseCursorShape);
    event.shapeSource = reader.optionalString("shapeSource");
    event.eventOrigin = reader.optionalString("eventOrigin");
    event.sourceProcessID = reader.optionalInt32("sourceProcessID");
    event.targetProcessID = reader.optionalInt32("targetProcessID");
    event.observedForegroundProcessID = reader.optionalInt32("observedForegroundProcessID");
    event.rawEventType = reader.optionalUInt32("rawEventType");
    event.sourceUserData = reader.optionalInt64("sourceUserData");
    event.focusLeaseID = reader.optionalString("focusLeaseID");
    event.receiverStart = readDate(reader, "receiverStart", dates);
    event.dispatchSequence = reader.optionalUInt64("dispatchSequence");
    event.inputRoute = reader.optionalString("inputRoute");
    event.app = reader.optionalRecord<CDPAppEventFields>("app");
    return event;
}

JSONValue JournalEvent::json(EventDateForm dates) const {
    RecordWriter writer;
    writer.set("kind", kind).set("sourceNanoseconds", sourceNanoseconds);
    writer.setIfPresent("videoNanoseconds", videoNanoseconds)
        .setIfPresent("scene", scene)
        .setIfPresent("actionID", actionID)
        .setIfPresent("point", point)
        .setIfPresent("videoPoint", videoPoint)
        .setIfPresent("button", button)
        .setIfPresent("keyCode", keyCode)
        .setIfPresent("modifiers", modifiers)
        .setIfPresent("details", details);
    if (cursorShape)
        writer.set("cursorShape", toString(*cursorShape));
    writer.setIfPresent("shapeSource", shapeSource)
        .setIfPresent("eventOrigin", eventOrigin)
        .setIfPresent("sourceProcessID", sourceProcessID)
        .setIfPresent("targetProcessID", targetProcessID)
        .setIfPresent("observedForegroundProcessID", observedForegroundProcessID)
        .setIfPresent("rawEventType", rawEventType)
        .setIfPresent("sourceUserData", sourceUserData)
        .setIfPresent("focusLeaseID", focusLeaseID);
    if (receiverStart)
        writer.set("receiverStart", dateValue(*receiverStart, dates));
    writer.setIfPresent("dispatchSequence", dispatchSequence).setIfPresent("inputRoute", inputRoute).setIfPresent("app", app);
    return writer;
}

} // namespace RecordingCore
