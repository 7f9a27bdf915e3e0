#include "Recorder/RecordingCore/CDP/CDPLocatedElement.h"

#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

CDPLocatedElement CDPLocatedElement::parse(const CDPJSON& answer) {
    if (!answer.isObject())
        throw RecordingError::invalid("DOM locate returned no result object.");
    const auto found = cdpMember(answer, "found").boolValue();
    const auto visible = cdpMember(answer, "visible").boolValue();
    const auto occluded = cdpMember(answer, "occluded").boolValue();
    if (!found || !visible || !occluded)
        throw RecordingError::invalid("DOM locate result is missing found/visible/occluded.");
    CDPLocatedElement element;
    element.found = *found;
    element.visible = *visible;
    element.occluded = *occluded;
    element.reason = CDPLocateFields::reason(cdpMember(answer, "reason"));
    element.visibleRect = CDPLocateFields::rect(cdpMember(answer, "visibleRect"));
    element.center = CDPLocateFields::point(cdpMember(answer, "center"));
    if (!element.center && element.visibleRect)
        element.center = CursorPoint{element.visibleRect->x + element.visibleRect->width * 0.5,
                                     element.visibleRect->y + element.visibleRect->height * 0.5};
    element.source = CDPLocateFields::text(cdpMember(answer, "source"), 128).value_or("app");
    element.kind = CDPLocateFields::text(cdpMember(answer, "kind"), 16).value_or("ui");
    element.count = CDPLocateFields::count(cdpMember(answer, "count")).value_or(0);
    element.visibleCount = CDPLocateFields::count(cdpMember(answer, "visibleCount")).value_or(0);
    element.index = CDPLocateFields::count(cdpMember(answer, "index"));
    element.occluder = CDPLocateFields::text(cdpMember(answer, "occluder"), 200);
    element.rect = CDPLocateFields::rect(cdpMember(answer, "rect"));
    element.tag = CDPLocateFields::text(cdpMember(answer, "tag"), 64);
    element.text = CDPLocateFields::text(cdpMember(answer, "text"), 120);
    element.uiId = CDPLocateFields::text(cdpMember(answer, "uiId"), 512);
    if (const auto size = cdpMember(answer, "fontSize").numberValue(); size && std::isfinite(*size) && *size >= 1 &&
                                                                         *size <= 400)
        element.fontSize = std::round(*size * 100) / 100;
    element.scrollContainer = CDPLocateFields::rect(cdpMember(answer, "scrollContainer"));
    element.directHit = cdpMember(answer, "directHit").boolValue();
    return element;
}

bool CDPLocatedElement::usable() const {
    return found && visible && !occluded && !reason && visibleRect && visibleRect->isValid() && center;
}

std::string CDPLocatedElement::refusal() const {
    std::string text = "reason=";
    if (reason)
        text += *reason;
    else
        text += usable() ? "none" : "unusable";
    text += ", count=" + std::to_string(count) + ", visibleCount=" + std::to_string(visibleCount);
    if (occluder)
        text += ", occluder=" + *occluder;
    return text;
}

CDPLocatedElement CDPLocatedElement::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPLocatedElement element;
    element.source = reader.requiredString("source");
    element.kind = reader.requiredString("kind");
    element.found = reader.requiredBool("found");
    element.count = reader.requiredInt64("count");
    element.visibleCount = reader.requiredInt64("visibleCount");
    element.index = reader.optionalInt64("index");
    element.visible = reader.requiredBool("visible");
    element.occluded = reader.requiredBool("occluded");
    element.occluder = reader.optionalString("occluder");
    element.rect = reader.optionalRecord<CoordinateRect>("rect");
    element.visibleRect = reader.optionalRecord<CoordinateRect>("visibleRect");
    element.center = reader.optionalRecord<CursorPoint>("center");
    element.tag = reader.optionalString("tag");
    element.text = reader.optionalString("text");
    element.uiId = reader.optionalString("uiId");
    element.reason = reader.optionalString("reason");
    element.fontSize = reader.optionalNumber("fontSize");
    element.scrollContainer = reader.optionalRecord<CoordinateRect>("scrollContainer");
    element.directHit = reader.optionalBool("directHit");
    return element;
}

JSONValue CDPLocatedElement::json() const {
    RecordWriter writer;
    writer.set("source", JSONValue(source));
    writer.set("kind", JSONValue(kind));
    writer.set("found", JSONValue(found));
    writer.set("count", JSONValue(count));
    writer.set("visibleCount", JSONValue(visibleCount));
    writer.setIfPresent("index", index);
    writer.set("visible", JSONValue(visible));
    writer.set("occluded", JSONValue(occluded));
    writer.setIfPresent("occluder", occluder);
    writer.setIfPresent("rect", rect);
    writer.setIfPresent("visibleRect", visibleRect);
    writer.setIfPresent("center", center);
    writer.setIfPresent("tag", tag);
    writer.setIfPresent("text", text);
    writer.setIfPresent("uiId", uiId);
    writer.setIfPresent("reason", reason);
    writer.setIfPresent("fontSize", fontSize);
    writer.setIfPresent("scrollContainer", scrollContainer);
    return writer.setIfPresent("directHit", directHit);
}

} // namespace RecordingCore
