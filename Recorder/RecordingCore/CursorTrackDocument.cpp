#include "Recorder/RecordingCore/CursorTrackDocument.h"

namespace RecordingCore {

namespace CursorSemantics {

CursorShape resolve(const std::optional<std::string>& role, bool enabled, std::optional<CursorShape> hint,
                    CursorSemanticAction action) {
    if (action == CursorSemanticAction::drag)
        return CursorShape::grabbing;
    if (action == CursorSemanticAction::type)
        return CursorShape::ibeam;
    if (!enabled)
        return CursorShape::notAllowed;
    if (hint)
        return *hint;
    if (!role)
        return CursorShape::arrow;
    if (*role == "AXLink")
        return CursorShape::pointer;
    if (*role == "AXTextField" || *role == "AXTextArea" || *role == "AXComboBox" || *role == "AXSearchField")
        return CursorShape::ibeam;
    return CursorShape::arrow;
}

} // namespace CursorSemantics

CursorTrackFrame CursorTrackFrame::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CursorTrackFrame frame;
    frame.timeNanoseconds = reader.requiredInt64("timeNanoseconds");
    frame.kind = reader.requiredString("kind");
    frame.point = reader.optionalRecord<CursorPoint>("point");
    frame.shape = reader.optionalWord<CursorShape>("shape", parseCursorShape);
    frame.shapeSource = reader.optionalString("shapeSource");
    frame.button = reader.optionalInt64("button");
    frame.modifiers = reader.optionalUInt64("modifiers");
    frame.actionID = reader.optionalString("actionID");
    frame.scene = reader.optionalInt64("scene");
    frame.text = reader.optionalString("text");
    return frame;
}

JSONValue CursorTrackFrame::json() const {
    RecordWriter writer;
    writer.set("timeNanoseconds", jsonInteger(timeNanoseconds)).set("kind", kind);
    if (point)
        writer.set("point", point->json());
    if (shape)
        writer.set("shape", toString(*shape));
    writer.setIfPresent("shapeSource", shapeSource);
    if (button)
        writer.set("button", jsonInteger(*button));
    if (modifiers)
        writer.set("modifiers", jsonInteger(*modifiers));
    writer.setIfPresent("actionID", actionID);
    if (scene)
        writer.set("scene", jsonInteger(*scene));
    writer.setIfPresent("text", text);
    return writer;
}

CursorTrackDocument::CursorTrackDocument(std::string video, std::int64_t pixelWidth, std::int64_t pixelHeight,
                                         std::int64_t durationNanoseconds, double cursorSize,
                                         std::vector<CursorTrackFrame> events)
    : video(std::move(video)), pixelWidth(pixelWidth), pixelHeight(pixelHeight),
      durationNanoseconds(durationNanoseconds), cursorSize(cursorSize), events(std::move(events)) {}

CursorTrackDocument CursorTrackDocument::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CursorTrackDocument document;
    document.schemaVersion = reader.requiredInt64("schemaVersion");
    document.video = reader.requiredString("video");
    document.pixelWidth = reader.requiredInt64("pixelWidth");
    document.pixelHeight = reader.requiredInt64("pixelHeight");
    document.durationNanoseconds = reader.requiredInt64("durationNanoseconds");
    document.cursorSize = reader.requiredNumber("cursorSize");
    document.clickEffects = reader.requiredBool("clickEffects");
    document.events = reader.requiredRecords<CursorTrackFrame>("events");
    return document;
}

JSONValue CursorTrackDocument::json() const {
    JSONValue::Array frames;
    frames.reserve(events.size());
    for (const auto& event : events)
        frames.push_back(event.json());
    return RecordWriter()
        .set("schemaVersion", jsonInteger(schemaVersion))
        .set("video", video)
        .set("pixelWidth", jsonInteger(pixelWidth))
        .set("pixelHeight", jsonInteger(pixelHeight))
        .set("durationNanoseconds", jsonInteger(durationNanoseconds))
        .set("cursorSize", cursorSize)
        .set("clickEffects", clickEffects)
        .set("events", JSONValue(std::move(frames)));
}

std::string CursorTrackDocument::encoded() const {
    return encodeCompact(json());
}

CursorTrackDocument CursorTrackDocument::decode(std::string_view text) {
    return fromJSON(parseRecordText(text, "cursorTrack"), "cursorTrack");
}

} // namespace RecordingCore
