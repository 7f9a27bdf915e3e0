// Date, time and date-and-time inputs take keys one segment at a time, in the order the
// browser shows them; the browser's accessibility tree tells which segments the field
// shows, and the field's value afterwards tells whether the text arrived.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

constexpr std::int64_t segmentKeyHold = 30;

} // namespace

Task<std::optional<CDPInputEngine::DateFieldObject>> CDPInputEngine::focusedDateField() {
    auto finding = transport_->command("Runtime.evaluate", pageRead(CDPPageScripts::focusedDateField(), 1000, false, false));
    const CDPJSON found = co_await std::move(finding);
    const std::string* object = cdpMember(cdpMember(found, "result"), "objectId").stringValue();
    if (!cdpMember(found, "exceptionDetails").isNull() || !object)
        co_return std::nullopt;
    const std::string objectID = *object;
    JSONObject asking;
    asking.set("objectId", JSONValue(objectID));
    asking.set("functionDeclaration", JSONValue(CDPPageScripts::dateFieldType));
    asking.set("returnByValue", JSONValue(true));
    asking.set("silent", JSONValue(true));
    auto typing = transport_->command("Runtime.callFunctionOn", std::move(asking));
    const CDPJSON type = co_await std::move(typing);
    const std::string* word = cdpMember(cdpMember(type, "result"), "value").stringValue();
    const auto kind = word ? CDPDateField::parseKind(*word) : std::nullopt;
    if (!kind) {
        auto releasing = releaseObject(objectID);
        co_await std::move(releasing);
        co_return std::nullopt;
    }
    co_return DateFieldObject{objectID, *kind};
}

Task<std::vector<CDPDateField::RawPart>> CDPInputEngine::dateFieldParts(std::string objectID) {
    JSONObject params;
    params.set("objectId", JSONValue(std::move(objectID)));
    params.set("role", JSONValue("spinbutton"));
    auto querying = transport_->command("Accessibility.queryAXTree", std::move(params));
    const CDPJSON tree = co_await std::move(querying);
    co_return CDPDateField::rawParts(tree);
}

Task<void> CDPInputEngine::releaseObject(std::string objectID) {
    JSONObject params;
    params.set("objectId", JSONValue(std::move(objectID)));
    try {
        auto releasing = transport_->command("Runtime.releaseObject", std::move(params));
        co_await std::move(releasing);
    } catch (const RecordingError&) {
    }
}

Task<void> CDPInputEngine::typeDate(std::string text, std::string objectID, CDPDateField::Kind kind) {
    CDPDateField::parse(text, kind);
    auto reading = dateFieldParts(objectID);
    const auto parts = co_await std::move(reading);
    const CDPDateField::Plan plan = CDPDateField::plan(text, parts, kind);
    shape_ = shapeHint_.value_or(CursorShape::ibeam);
    emit("cursor.shape");
    std::exception_ptr problem;
    try {
        if (plan.start >= 1) {
            auto moving = press(std::vector<std::string>(plan.start, "left"), 1, 60, segmentKeyHold);
            co_await std::move(moving);
        }
        std::int64_t typed = 0;
        for (std::size_t segment = 0; segment < plan.keys.size(); ++segment) {
            for (const char c : plan.keys[segment]) {
                const std::string character(1, c);
                auto pressing = press({character}, 1, pacing_.typeDelayMilliseconds(character, typed), segmentKeyHold);
                co_await std::move(pressing);
                ++typed;
            }
            if (plan.labels[segment] == CDPDateField::Part::year && segment + 1 < plan.keys.size()) {
                auto next = press({"right"}, 1, 80, segmentKeyHold);
                co_await std::move(next);
            }
        }
        JSONObject params;
        params.set("objectId", JSONValue(objectID));
        params.set("functionDeclaration", JSONValue(CDPPageScripts::dateFieldValue));
        params.set("returnByValue", JSONValue(true));
        params.set("silent", JSONValue(true));
        auto asking = transport_->command("Runtime.callFunctionOn", std::move(params));
        const CDPJSON reply = co_await std::move(asking);
        const std::string* shown = cdpMember(cdpMember(reply, "result"), "value").stringValue();
        const std::string value = shown ? *shown : std::string();
        if (!CDPDateField::matches(value, plan.value, kind))
            throw RecordingError::interrupted(
                "The " + std::string(CDPDateField::toString(kind)) + " field shows \u201C" +
                (value.empty() ? std::string("nothing") : value) + "\u201D after typing \u201C" + text +
                "\u201D. Look at the field: it may limit the dates it takes (min, max, step) or show its parts "
                "differently.");
    } catch (...) {
        problem = std::current_exception();
    }
    shape_ = shapeHint_.value_or(CursorShape::arrow);
    emit("cursor.shape");
    if (problem)
        std::rethrow_exception(problem);
}

} // namespace RecordingCore
