#include "Recorder/RecordingCore/CursorExportMapping.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingValidation.h"

#include <limits>

namespace RecordingCore::CursorExportMapping {

CursorExportMap fromScenes(const std::vector<RecordedScene>& scenes) {
    std::vector<CursorExportSpan> spans;
    std::int64_t total = 0;
    for (const RecordedScene& scene : SceneExportSelection::selected(scenes)) {
        if (scene.videoStartNanoseconds() < 0 || scene.durationNanoseconds < 0 ||
            scene.durationNanoseconds > std::numeric_limits<std::int64_t>::max() - total)
            throw RecordingError::invalid("Invalid export duration.");
        spans.push_back({scene.index(), scene.videoStartNanoseconds(), total, scene.durationNanoseconds});
        total += scene.durationNanoseconds;
    }
    return CursorExportMap(std::move(spans));
}

CursorExportSpan spanFromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("scene"), reader.requiredInt64("recordingStart"),
            reader.requiredInt64("exportStart"), reader.requiredInt64("duration")};
}

JSONValue json(const CursorExportSpan& span) {
    return RecordWriter()
        .set("scene", jsonInteger(span.scene))
        .set("recordingStart", jsonInteger(span.recordingStart))
        .set("exportStart", jsonInteger(span.exportStart))
        .set("duration", jsonInteger(span.duration));
}

CursorExportMap fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    const auto& array = reader.requiredArray("spans");
    reader.requiredInt64("durationNanoseconds");
    std::vector<CursorExportSpan> spans;
    spans.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i)
        spans.push_back(spanFromJSON(array[i], reader.pathOf("spans") + "[" + std::to_string(i) + "]"));
    return CursorExportMap(std::move(spans));
}

JSONValue json(const CursorExportMap& map) {
    JSONValue::Array spans;
    for (const auto& span : map.spans())
        spans.push_back(json(span));
    return RecordWriter()
        .set("spans", JSONValue(std::move(spans)))
        .set("durationNanoseconds", jsonInteger(map.durationNanoseconds()));
}

} // namespace RecordingCore::CursorExportMapping
