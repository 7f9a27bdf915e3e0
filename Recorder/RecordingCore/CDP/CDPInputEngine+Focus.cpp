// Where the page's keyboard focus really is: the check every typed character and key
// passes, and the focused element that an action's records describe.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

Task<std::string> CDPInputEngine::checkKeyboard(bool requireEditable, std::optional<std::string> expectedPath) {
    auto reading = evaluateInPage(CDPPageScripts::keyboard(), 2000);
    const CDPJSON reply = co_await std::move(reading);
    const auto value = pageValue(reply);
    const auto flag = [&](std::string_view key) { return value ? cdpMember(*value, key).boolValue() : std::nullopt; };
    const std::string* path = value ? cdpMember(*value, "path").stringValue() : nullptr;
    const bool accepted = value && value->isObject() && flag("focused") == true && flag("secure") == false &&
                          flag("opaque") == false && path && !path->empty() &&
                          (!requireEditable || flag("editable") == true) && (!expectedPath || *path == *expectedPath);
    if (!accepted)
        throw RecordingError::interrupted("CDP keyboard target is unfocused, protected, opaque, non-editable or "
                                          "changed during typing. Inspect the page; no native or paste fallback.");
    co_return *path;
}

} // namespace RecordingCore

namespace RecordingCore {

std::string CDPInputEngine::focusExpression(const CDPJSON& argument) {
    return CDPPageScripts::call(CDPPageScripts::focusedElementTemplate(), argumentLiteral(argument));
}

Task<std::optional<CDPFocusedElement>> CDPInputEngine::focusedElement() {
    JSONObject argument;
    if (configuration_.targetAttribute())
        argument.set("attribute", JSONValue(*configuration_.targetAttribute()));
    auto reading = evaluateInPage(focusExpression(JSONValue(std::move(argument))), 1000);
    const CDPJSON reply = co_await std::move(reading);
    const auto value = pageValue(reply);
    if (!value)
        co_return std::nullopt;
    co_return CDPFocusedElement::parse(*value);
}

} // namespace RecordingCore
