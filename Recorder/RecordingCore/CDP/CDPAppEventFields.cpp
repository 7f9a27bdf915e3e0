#include "Recorder/RecordingCore/CDP/CDPAppEventFields.h"

namespace RecordingCore {

CDPAppEventTarget CDPAppEventTarget::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalString("ui_id"), reader.optionalRecord<CoordinateRect>("rect"),
            reader.optionalRecord<CoordinateRect>("windowRect")};
}

JSONValue CDPAppEventTarget::json() const {
    return RecordWriter().setIfPresent("ui_id", uiId).setIfPresent("rect", rect).setIfPresent("windowRect", windowRect);
}

CDPAppEventFields CDPAppEventFields::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalString("status"), reader.optionalString("span"), reader.optionalString("label"),
            reader.optionalRecord<CDPAppEventTarget>("target")};
}

JSONValue CDPAppEventFields::json() const {
    return RecordWriter()
        .setIfPresent("status", status)
        .setIfPresent("span", span)
        .setIfPresent("label", label)
        .setIfPresent("target", target);
}

} // namespace RecordingCore
