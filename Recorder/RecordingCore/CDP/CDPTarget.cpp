#include "Recorder/RecordingCore/CDP/CDPTarget.h"

namespace RecordingCore {

CDPTarget CDPTarget::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredString("id"), reader.requiredString("type"), reader.requiredString("title"),
            reader.requiredString("url"), reader.optionalString("webSocketDebuggerUrl")};
}

JSONValue CDPTarget::json() const {
    return RecordWriter()
        .set("id", id)
        .set("type", type)
        .set("title", title)
        .set("url", url)
        .setIfPresent("webSocketDebuggerUrl", webSocketDebuggerUrl);
}

} // namespace RecordingCore
