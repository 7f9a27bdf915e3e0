#include "Recorder/RecordingCore/CDP/DOMTargetEvidence.h"

namespace RecordingCore {

DOMTargetEvidence DOMTargetEvidence::fromJSON(const JSONValue& json, const std::string& path) {
    CDPDOMQuery query = CDPDOMQuery::fromJSON(json, path);
    const RecordReader reader(json, path);
    return {std::move(query),
            reader.requiredRecord<CursorPoint>("resolvedCenter"),
            reader.optionalRecord<CursorPoint>("cssCenter"),
            reader.optionalString("source"),
            reader.optionalString("uiId"),
            reader.optionalString("tag")};
}

JSONValue DOMTargetEvidence::json() const {
    JSONObject object;
    query.write(object);
    object.set("resolvedCenter", resolvedCenter.json());
    if (cssCenter)
        object.set("cssCenter", cssCenter->json());
    if (source)
        object.set("source", JSONValue(*source));
    if (uiId)
        object.set("uiId", JSONValue(*uiId));
    if (tag)
        object.set("tag", JSONValue(*tag));
    return JSONValue(std::move(object));
}

} // namespace RecordingCore
