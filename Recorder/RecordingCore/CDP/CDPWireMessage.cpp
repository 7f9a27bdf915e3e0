#include "Recorder/RecordingCore/CDP/CDPWireMessage.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

CDPWireMessage CDPWireMessage::decode(std::string_view bytes) {
    if (bytes.size() > maximumBytes)
        throw RecordingError::interrupted("CDP response exceeded size limit.");
    CDPJSON value = readCDPJSON(bytes);
    JSONObject* object = value.objectValue();
    if (!object)
        throw RecordingError::interrupted("Invalid CDP message.");

    // The presence of "id" alone makes the message a reply.
    if (const CDPJSON* id = object->get("id")) {
        if (!isWholeNumberWithin(*id, 1, 2147483647))
            throw RecordingError::interrupted("Invalid CDP command identifier.");
        Reply reply;
        reply.id = static_cast<std::int64_t>(*id->numberValue());
        const CDPJSON& error = cdpMember(value, "error");
        if (!error.isNull()) {
            // The browser's own message is not passed on: only the code says what happened.
            const CDPJSON& code = cdpMember(error, "code");
            const std::string codeText = isWholeNumberWithin(code, -2147483647, 2147483647)
                                             ? std::to_string(static_cast<std::int64_t>(*code.numberValue()))
                                             : "unknown";
            reply.error = "CDP protocol error " + codeText + "; command outcome requires inspection.";
            return {std::move(reply)};
        }
        CDPJSON* result = object->get("result");
        if (!result || !result->isObject())
            throw RecordingError::interrupted("Malformed CDP result.");
        reply.result = std::move(*result);
        return {std::move(reply)};
    }

    CDPJSON* method = object->get("method");
    CDPJSON* params = object->get("params");
    if (!method || !method->isString() || method->stringValue()->size() > 256 || !params || !params->isObject())
        throw RecordingError::interrupted("Invalid CDP event.");
    return {CDPEvent{std::move(*method->stringValue()), std::move(*params)}};
}

} // namespace RecordingCore
