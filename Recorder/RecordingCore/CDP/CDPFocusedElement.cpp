#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

std::optional<CDPFocusedElement> CDPFocusedElement::parse(const CDPJSON& answer) {
    if (!answer.isObject())
        throw RecordingError::invalid("The focused element read returned no result object.");
    if (cdpMember(answer, "found").boolValue() != true)
        return std::nullopt;
    const auto rect = CDPLocateFields::rect(cdpMember(answer, "rect"));
    if (!rect || !(rect->width > 0) || !(rect->height > 0))
        return std::nullopt;
    const auto text = [&](std::string_view key, std::int64_t limit) {
        return CDPLocateFields::text(cdpMember(answer, key), limit);
    };
    CDPFocusedElement element;
    element.tag = text("tag", 64);
    // A reply that does not say otherwise describes a protected field.
    element.secure = cdpMember(answer, "secure").boolValue().value_or(true);
    if (!element.secure)
        element.label = text("label", 120);
    element.uiId = text("uiId", 512);
    element.rect = *rect;
    element.inputType = text("inputType", 32);
    element.autocomplete = text("autocomplete", 128);
    element.fieldName = text("fieldName", 128);
    element.fieldId = text("fieldId", 128);
    return element;
}

CDPFocusedElement CDPFocusedElement::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPFocusedElement element;
    element.tag = reader.optionalString("tag");
    element.label = reader.optionalString("label");
    element.uiId = reader.optionalString("uiId");
    element.rect = reader.requiredRecord<CoordinateRect>("rect");
    element.secure = reader.requiredBool("secure");
    element.inputType = reader.optionalString("inputType");
    element.autocomplete = reader.optionalString("autocomplete");
    element.fieldName = reader.optionalString("fieldName");
    element.fieldId = reader.optionalString("fieldId");
    return element;
}

JSONValue CDPFocusedElement::json() const {
    RecordWriter writer;
    writer.setIfPresent("tag", tag).setIfPresent("label", label).setIfPresent("uiId", uiId);
    writer.set("rect", rect.json()).set("secure", secure);
    writer.setIfPresent("inputType", inputType)
        .setIfPresent("autocomplete", autocomplete)
        .setIfPresent("fieldName", fieldName)
        .setIfPresent("fieldId", fieldId);
    return writer;
}

} // namespace RecordingCore
