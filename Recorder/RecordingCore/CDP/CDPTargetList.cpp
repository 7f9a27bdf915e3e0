#include "Recorder/RecordingCore/CDP/CDPTargetList.h"

#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

std::string CDPTargetList::checkedPrefix(std::string_view prefix) {
    if (prefix.find('\0') != std::string_view::npos || characterCount(prefix) > maximumPrefixLength)
        throw RecordingError::invalid("targets.prefix must be at most " + std::to_string(maximumPrefixLength) +
                                      " characters without NUL.");
    return std::string(prefix);
}

CDPTargetList CDPTargetList::parse(const CDPJSON& answer) {
    const JSONValue::Array* elements = cdpMember(answer, "targets").arrayValue();
    if (!answer.isObject() || !elements)
        throw RecordingError::invalid(
            "The target list is not {targets: [...]}: the app's listTargets must return an array.");
    CDPTargetList list;
    for (std::size_t i = 0; i < elements->size() && i < maximumEntries; ++i) {
        const CDPJSON& element = (*elements)[i];
        if (!element.isObject())
            continue;
        auto uiId = CDPLocateFields::text(cdpMember(element, "uiId"), 512);
        if (!uiId)
            continue;
        Entry entry;
        entry.uiId = std::move(*uiId);
        entry.tag = CDPLocateFields::text(cdpMember(element, "tag"), 64);
        entry.label = CDPLocateFields::text(cdpMember(element, "label"), 120);
        entry.visible = cdpMember(element, "visible").boolValue();
        entry.rect = CDPLocateFields::rect(cdpMember(element, "rect"));
        list.targets.push_back(std::move(entry));
    }
    list.source = CDPLocateFields::text(cdpMember(answer, "source"), 128).value_or("app");
    list.truncated = elements->size() > maximumEntries;
    return list;
}

CDPTargetList::Entry CDPTargetList::Entry::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredString("uiId"), reader.optionalString("tag"), reader.optionalString("label"),
            reader.optionalBool("visible"), reader.optionalRecord<CoordinateRect>("rect")};
}

JSONValue CDPTargetList::Entry::json() const {
    RecordWriter writer;
    writer.set("uiId", JSONValue(uiId));
    writer.setIfPresent("tag", tag);
    writer.setIfPresent("label", label);
    writer.setIfPresent("visible", visible);
    return writer.setIfPresent("rect", rect);
}

CDPTargetList CDPTargetList::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPTargetList list;
    list.source = reader.requiredString("source");
    list.targets = reader.requiredRecords<Entry>("targets");
    list.truncated = reader.requiredBool("truncated");
    return list;
}

JSONValue CDPTargetList::json() const {
    RecordWriter writer;
    writer.set("source", JSONValue(source));
    writer.set("targets", DodedaZid::makeJSON(targets));
    writer.set("truncated", JSONValue(truncated));
    return writer;
}

} // namespace RecordingCore
