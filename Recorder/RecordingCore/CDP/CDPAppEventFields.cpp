#include "Recorder/RecordingCore/CDP/CDPAppEventFields.h"

namespace RecordingCore {

namespace CDPAppEvent {

bool validType(std::string_view type) {
    // Every allowed character is ASCII, so bytes and scalars count alike.
    if (type.empty() || type.size() > 64 || !(type[0] >= 'a' && type[0] <= 'z'))
        return false;
    for (char c : type.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace CDPAppEvent

CDPAppEventTarget CDPAppEventTarget::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalString("uiId"), reader.optionalRecord<CoordinateRect>("rect"),
            reader.optionalRecord<CoordinateRect>("windowRect")};
}

JSONValue CDPAppEventTarget::json() const {
    return RecordWriter().setIfPresent("uiId", uiId).setIfPresent("rect", rect).setIfPresent("windowRect", windowRect);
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
