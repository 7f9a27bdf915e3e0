// Reading the bound page without sending input: the element a query names, what lies at
// a point, and the page's control ids, all through one evaluation of the locate script
// that refuses rather than answer about a page that changed meanwhile.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

constexpr std::size_t maximumArgumentBytes = 4096;

} // namespace

std::string CDPInputEngine::argumentLiteral(const CDPJSON& value) {
    std::string text;
    try {
        text = writeCDPJSON(value, true);
    } catch (const RecordingError&) {
        throw RecordingError::invalid("DOM query is too large.");
    }
    if (text.size() > maximumArgumentBytes || !isValidUTF8(text))
        throw RecordingError::invalid("DOM query is too large.");
    // Line and paragraph separators end a line inside a script, so they are written as escapes.
    std::string literal;
    literal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            literal += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        literal += text[i];
    }
    return literal;
}

std::string CDPInputEngine::locateExpression(const CDPJSON& argument) {
    return CDPPageScripts::call(CDPPageScripts::locate, argumentLiteral(argument));
}

CDPJSON CDPInputEngine::withAttribute(CDPJSON argument) const {
    if (configuration_.targetAttribute() && argument.isObject()) {
        JSONObject object = *argument.objectValue();
        object.set("attribute", JSONValue(*configuration_.targetAttribute()));
        return CDPJSON(std::move(object));
    }
    return argument;
}

Task<void> CDPInputEngine::requireReadOnlyConnection() {
    co_await checkCancellation();
    if (suspendedForNativeDialog_)
        throw RecordingError::interrupted(
            "Renderer is suspended for a native dialog. Return to CDP before locating page elements.");
    checkEvents();
    if (!opened_ || !transport_->isConnected() || failure_)
        throw RecordingError::interrupted(
            failure_ ? *failure_ : "CDP disconnected. No reconnect/retry or native fallback is permitted.");
    if (pageLoad_)
        throw RecordingError::interrupted("The page loaded a new document (" + shownAddress(pageLoad_->to) +
                                          "). Look at the page again (recording_observe) before locating elements on "
                                          "it.");
    if (newTab_ || tabGone_)
        throw RecordingError::interrupted("The window shows another tab now. Look at the page again "
                                          "(recording_observe) before locating elements on it.");
}

Task<CDPJSON> CDPInputEngine::evaluateLocate(CDPJSON argument, CDPReadAdmission admission) {
    const std::string expression = locateExpression(argument);
    const auto gate = [this, admission]() -> Task<void> {
        if (admission == CDPReadAdmission::action)
            return requireReady(false);
        return requireReadOnlyConnection();
    };
    auto first = gate();
    co_await std::move(first);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    auto second = gate();
    co_await std::move(second);
    validateMetrics(values);
    JSONObject params;
    params.set("expression", JSONValue(expression));
    params.set("returnByValue", JSONValue(true));
    params.set("silent", JSONValue(true));
    params.set("userGesture", JSONValue(false));
    params.set("timeout", JSONValue(2000));
    params.set("awaitPromise", JSONValue(false));
    auto sent = transport_->command("Runtime.evaluate", std::move(params));
    const CDPJSON reply = co_await std::move(sent);
    auto third = gate();
    co_await std::move(third);
    const CDPJSON& result = cdpMember(reply, "result");
    const CDPJSON& value = cdpMember(result, "value");
    const auto nonEmpty = [](const CDPJSON& object) { return object.isObject() && !object.objectValue()->isEmpty(); };
    if (!nonEmpty(reply) || !cdpMember(reply, "exceptionDetails").isNull() || !nonEmpty(result) || !value.isObject())
        throw RecordingError::interrupted("DOM locate did not return a result object; no input was sent.");
    co_return value;
}

Task<CDPLocatedElement> CDPInputEngine::locate(CDPDOMQuery query, CDPReadAdmission admission) {
    auto evaluating = evaluateLocate(withAttribute(query.argument()), admission);
    const CDPJSON answer = co_await std::move(evaluating);
    co_return CDPLocatedElement::parse(answer);
}

Task<CDPPointDescription> CDPInputEngine::describe(CursorPoint css, CDPReadAdmission admission) {
    if (!std::isfinite(css.x) || !std::isfinite(css.y))
        throw RecordingError::invalid("Describe point must be finite.");
    const CDPJSON argument =
        JSONValue::object({{"at", JSONValue::object({{"x", JSONValue(css.x)}, {"y", JSONValue(css.y)}})}});
    auto evaluating = evaluateLocate(withAttribute(argument), admission);
    const CDPJSON answer = co_await std::move(evaluating);
    co_return CDPPointDescription::parse(answer);
}

Task<CDPTargetList> CDPInputEngine::targets(std::string prefix, CDPReadAdmission admission) {
    const std::string checked = CDPTargetList::checkedPrefix(prefix);
    const CDPJSON argument = JSONValue::object({{"targets", JSONValue::object({{"prefix", JSONValue(checked)}})}});
    auto evaluating = evaluateLocate(withAttribute(argument), admission);
    const CDPJSON answer = co_await std::move(evaluating);
    co_return CDPTargetList::parse(answer);
}

} // namespace RecordingCore
