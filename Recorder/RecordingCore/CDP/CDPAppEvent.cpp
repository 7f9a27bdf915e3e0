#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"

#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw RecordingError::invalid(message); }

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpanCharacter(char c) {
    return isLower(c) || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '_' || c == ':' || c == '-';
}

// Every allowed character is ASCII, so bytes and scalars count alike.
template <class Allowed>
bool matches(std::string_view text, std::size_t maximum, bool (*first)(char), Allowed rest) {
    if (text.empty() || text.size() > maximum || !first(text[0]))
        return false;
    return std::all_of(text.begin() + 1, text.end(), rest);
}

// A member that is missing or JSON null is absent.
const CDPJSON* present(const CDPJSON& object, std::string_view key) {
    const CDPJSON& member = cdpMember(object, key);
    return member.isNull() ? nullptr : &member;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

CDPBindingCall CDPBindingCall::fromNotification(const CDPJSON& params, std::int64_t receivedAt) {
    const std::string* name = cdpMember(params, "name").stringValue();
    const std::string* payload = cdpMember(params, "payload").stringValue();
    if (!params.isObject() || !name || !payload)
        refuse("Malformed Runtime.bindingCalled notification.");
    std::optional<std::int64_t> context;
    if (const CDPJSON* id = present(params, "executionContextId")) {
        if (!isWholeNumberWithin(*id, -2147483647, 2147483647))
            refuse("Invalid binding execution context.");
        context = static_cast<std::int64_t>(*id->numberValue());
    }
    return CDPBindingCall(*name, *payload, context, receivedAt);
}

CDPBindingCall::CDPBindingCall(std::string name, std::string payload, std::optional<std::int64_t> executionContextId,
                               std::int64_t receivedAt)
    : name_(std::move(name)), payload_(std::move(payload)), executionContextId_(executionContextId),
      receivedAt_(receivedAt) {
    if (std::find(bindingNames.begin(), bindingNames.end(), name_) == bindingNames.end())
        refuse("Unexpected CDP binding name.");
    if (payload_.empty() || payload_.size() > maximumPayloadBytes)
        refuse("App event payloads must be 1–" + std::to_string(maximumPayloadBytes) + " bytes.");
    if (payload_.find('\0') != std::string::npos)
        refuse("App event payload contains NUL.");
}

bool CDPAppEvent::validType(std::string_view type) {
    return matches(type, 64, isLower, [](char c) { return isLower(c) || isDigit(c) || c == '.' || c == '_' || c == '-'; });
}

bool CDPAppEvent::validStatus(std::string_view status) {
    return matches(status, 32, isLower, [](char c) { return isLower(c) || isDigit(c) || c == '_' || c == '-'; });
}

bool CDPAppEvent::validSpan(std::string_view span) { return matches(span, 64, isSpanCharacter, isSpanCharacter); }

CDPAppEventTarget CDPAppEvent::readTarget(const CDPJSON& value) {
    if (!value.isObject())
        refuse("App event target must be an object.");
    CDPAppEventTarget target;
    if (const CDPJSON* uiId = present(value, "ui_id")) {
        const std::string* text = uiId->stringValue();
        if (!text || text->empty() || text->find('\0') != std::string::npos || characterCount(*text) > 512)
            refuse("App event target.ui_id must be 1–512 characters.");
        target.uiId = *text;
    }
    if (const CDPJSON* rect = present(value, "rect")) {
        try {
            target.rect = CDPLocateFields::rect(*rect);
        } catch (const RecordingError&) {
            refuse("App event target.rect must be {x, y, width, height} in CSS pixels.");
        }
    }
    if (!target.uiId && !target.rect)
        refuse("App event target needs ui_id or rect.");
    return target;
}

CDPAppEvent CDPAppEvent::parse(const CDPBindingCall& call) {
    CDPJSON payload;
    try {
        payload = readCDPJSON(call.payload());
    } catch (const RecordingError&) {
        refuse("App event payload is not JSON.");
    }
    if (!payload.isObject() || cdpMember(payload, "v").numberValue() != std::optional<double>(1.0))
        refuse("App event payload must be an object with v=1.");

    CDPAppEvent event;
    const std::string* type = cdpMember(payload, "type").stringValue();
    if (!type || !validType(*type))
        refuse("App event type must match ^[a-z][a-z0-9._-]{0,63}$.");
    event.type = *type;

    if (const CDPJSON* detail = present(payload, "detail")) {
        if (!detail->isObject())
            refuse("App event detail must be an object.");
        event.detail = writeCDPJSON(*detail, true);
        if (event.detail.size() > maximumDetailBytes)
            refuse("App event detail exceeds " + std::to_string(maximumDetailBytes) + " bytes.");
    }
    if (const CDPJSON* seq = present(payload, "seq")) {
        if (!isWholeNumberWithin(*seq, 0, 9007199254740991.0))
            refuse("App event seq must be a non-negative integer.");
        event.sequence = static_cast<std::int64_t>(*seq->numberValue());
    }
    if (const CDPJSON* t = present(payload, "t")) {
        if (!t->isNumber() || !std::isfinite(*t->numberValue()))
            refuse("App event t must be finite.");
        event.pageMilliseconds = *t->numberValue();
    }
    if (const CDPJSON* status = present(payload, "status")) {
        if (!status->isString() || !validStatus(*status->stringValue()))
            refuse("App event status must match ^[a-z][a-z0-9_-]{0,31}$.");
        event.status = *status->stringValue();
    }
    if (const CDPJSON* span = present(payload, "span")) {
        if (!span->isString() || !validSpan(*span->stringValue()))
            refuse("App event span must be 1–64 characters of A–Z a–z 0–9 . _ : -.");
        event.span = *span->stringValue();
    }
    if (const CDPJSON* label = present(payload, "label")) {
        if (!label->isString())
            refuse("App event label must be a string.");
        std::string text = trimmed(*label->stringValue());
        if (text.empty() || hasControlCharacter(text) || characterCount(text) > maximumLabelCharacters)
            refuse("App event label must be 1–" + std::to_string(maximumLabelCharacters) +
                   " characters without control characters.");
        event.label = std::move(text);
    }
    if (const CDPJSON* value = present(payload, "target"))
        event.target = readTarget(*value);

    event.receivedAt = call.receivedAt();
    event.executionContextId = call.executionContextId();
    event.binding = call.name();
    return event;
}

CDPAppEvent CDPAppEvent::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPAppEvent event;
    event.type = reader.requiredString("type");
    event.detail = reader.requiredString("detail");
    event.sequence = reader.optionalInt64("sequence");
    event.pageMilliseconds = reader.optionalNumber("pageMilliseconds");
    event.receivedAt = reader.requiredInt64("receivedAt");
    event.executionContextId = reader.optionalInt64("executionContextId");
    event.status = reader.optionalString("status");
    event.span = reader.optionalString("span");
    event.label = reader.optionalString("label");
    event.target = reader.optionalRecord<CDPAppEventTarget>("target");
    event.binding = reader.optionalString("binding");
    return event;
}

JSONValue CDPAppEvent::json() const {
    RecordWriter writer;
    writer.set("type", type).set("detail", detail);
    if (sequence)
        writer.set("sequence", jsonInteger(*sequence));
    writer.setIfPresent("pageMilliseconds", pageMilliseconds).set("receivedAt", jsonInteger(receivedAt));
    if (executionContextId)
        writer.set("executionContextId", jsonInteger(*executionContextId));
    return writer.setIfPresent("status", status)
        .setIfPresent("span", span)
        .setIfPresent("label", label)
        .setIfPresent("target", target)
        .setIfPresent("binding", binding);
}

} // namespace RecordingCore
