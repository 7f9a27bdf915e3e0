#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

CDPBridgeState CDPBridgeState::parse(const CDPJSON& answer) {
    CDPBridgeState result;
    if (!answer.isObject() || cdpMember(answer, "available").boolValue() != std::optional<bool>(true))
        return result;
    result.available = true;
    if (cdpMember(answer, "asynchronous").boolValue() == std::optional<bool>(true)) {
        result.problem = "state() returned a promise; it must return its value directly";
        return result;
    }
    const CDPJSON& candidate = cdpMember(answer, "state");
    bool fits = false;
    try {
        fits = writeCDPJSON(candidate, true).size() <= maximumBytes;
    } catch (const RecordingError&) {
        fits = false;
    }
    if (fits)
        result.state = candidate;
    else
        result.problem = "state() returned more than " + std::to_string(maximumBytes) + " bytes of JSON";
    return result;
}

CDPBridgeState CDPBridgeState::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPBridgeState result;
    result.available = reader.requiredBool("available");
    if (const JSONValue* state = reader.object().get("state"))
        result.state = *state;
    result.problem = reader.optionalString("problem");
    return result;
}

JSONValue CDPBridgeState::json() const {
    RecordWriter writer;
    writer.set("available", available);
    if (state)
        writer.set("state", *state);
    return writer.setIfPresent("problem", problem);
}

Task<CDPJSON> CDPBridgeProbe::evaluate(CDPTransport& transport, std::string script, std::string label) {
    JSONObject params;
    params.set("expression", JSONValue(std::move(script)));
    params.set("returnByValue", JSONValue(true));
    params.set("silent", JSONValue(true));
    params.set("userGesture", JSONValue(false));
    params.set("timeout", JSONValue(2000));
    params.set("awaitPromise", JSONValue(false));
    // Named awaitables throughout: GCC 12 can destroy a temporary of a co_await expression twice.
    auto sent = transport.command("Runtime.evaluate", std::move(params));
    const CDPJSON reply = co_await std::move(sent);

    const CDPJSON& details = cdpMember(reply, "exceptionDetails");
    if (!details.isNull()) {
        std::string text = "exception";
        if (const std::string* description = cdpMember(cdpMember(details, "exception"), "description").stringValue())
            text = *description;
        else if (const std::string* plain = cdpMember(details, "text").stringValue())
            text = *plain;
        throw RecordingError::invalid(label + " threw: " + characterPrefix(text, 300));
    }
    // A script whose value is undefined has none: JSON null.
    const CDPJSON* value = cdpMember(reply, "result")["value"];
    co_return value ? *value : CDPJSON(nullptr);
}

Task<CDPBridgeDescriptor> CDPBridgeProbe::describe(CDPTransport& transport) {
    auto reading = evaluate(transport, CDPBridgeDescriptor::expression, "Reading window.bramelBridge");
    const CDPJSON answer = co_await std::move(reading);
    co_return CDPBridgeDescriptor::parse(answer);
}

Task<CDPBridgeState> CDPBridgeProbe::state(CDPTransport& transport) {
    std::string problem;
    try {
        auto asking = evaluate(transport, CDPBridgeDescriptor::stateExpression, "bramelBridge.state()");
        const CDPJSON answer = co_await std::move(asking);
        co_return CDPBridgeState::parse(answer);
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        if (!transport.isConnected())
            throw;
        problem = error.what();
    }
    CDPBridgeState result;
    result.available = true;
    result.problem = std::move(problem);
    co_return result;
}

} // namespace RecordingCore
