#include "Recorder/RecordingCore/JournalEvent.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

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
    event.receiverStart = reader.optionalDate("receiverStart", dates);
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
        writer.set("receiverStart", jsonDate(*receiverStart, dates));
    writer.setIfPresent("dispatchSequence", dispatchSequence).setIfPresent("inputRoute", inputRoute).setIfPresent("app", app);
    return writer;
}

} // namespace RecordingCore
