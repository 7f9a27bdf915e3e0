#include "Recorder/RecordingCore/CDP/CDPPointDescription.h"

#include "Recorder/RecordingCore/CDP/CDPDOMQuery.h"
#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

CDPPointDescription CDPPointDescription::parse(const CDPJSON& answer) {
    if (!answer.isObject())
        throw RecordingError::invalid("DOM describe returned no result object.");
    CDPPointDescription description;
    if (const JSONValue::Array* classes = cdpMember(answer, "classes").arrayValue())
        for (std::size_t i = 0; i < classes->size() && i < maximumClasses; ++i)
            if (auto name = CDPLocateFields::text((*classes)[i], 128))
                description.classes.push_back(std::move(*name));
    if (const CDPJSON& page = cdpMember(answer, "page"); page.isObject()) {
        Page read;
        read.pageView = CDPLocateFields::count(cdpMember(page, "pageView"));
        read.pageSelector = CDPLocateFields::text(cdpMember(page, "pageSelector"), 512);
        read.tag = CDPLocateFields::text(cdpMember(page, "tag"), 64);
        read.text = CDPLocateFields::text(cdpMember(page, "text"), 120);
        description.page = std::move(read);
    }
    description.source = CDPLocateFields::text(cdpMember(answer, "source"), 128).value_or("app");
    description.tag = CDPLocateFields::text(cdpMember(answer, "tag"), 64);
    description.id = CDPLocateFields::text(cdpMember(answer, "id"), 256);
    description.text = CDPLocateFields::text(cdpMember(answer, "text"), 120);
    description.uiId = CDPLocateFields::text(cdpMember(answer, "uiId"), 512);
    description.uiIdRect = CDPLocateFields::rect(cdpMember(answer, "uiIdRect"));
    description.suggestedUiId = CDPLocateFields::text(cdpMember(answer, "suggestedUiId"), 512);
    description.selector = CDPLocateFields::text(cdpMember(answer, "selector"), 512);
    const CDPJSON& surface = cdpMember(answer, "surface");
    if (const std::string* id = cdpMember(surface, "id").stringValue(); id && CDPDOMQuery::validSurface(*id)) {
        Surface read;
        read.id = *id;
        read.index = CDPLocateFields::count(cdpMember(surface, "index"));
        read.selector = CDPLocateFields::text(cdpMember(surface, "selector"), 512);
        read.tag = CDPLocateFields::text(cdpMember(surface, "tag"), 64);
        read.text = CDPLocateFields::text(cdpMember(surface, "text"), 120);
        description.surface = std::move(read);
    }
    return description;
}

CDPPointDescription::Page CDPPointDescription::Page::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalInt64("pageView"), reader.optionalString("pageSelector"), reader.optionalString("tag"),
            reader.optionalString("text")};
}

JSONValue CDPPointDescription::Page::json() const {
    RecordWriter writer;
    writer.setIfPresent("pageView", pageView);
    writer.setIfPresent("pageSelector", pageSelector);
    writer.setIfPresent("tag", tag);
    return writer.setIfPresent("text", text);
}

CDPPointDescription::Surface CDPPointDescription::Surface::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredString("id"), reader.optionalInt64("index"), reader.optionalString("selector"),
            reader.optionalString("tag"), reader.optionalString("text")};
}

JSONValue CDPPointDescription::Surface::json() const {
    RecordWriter writer;
    writer.set("id", JSONValue(id));
    writer.setIfPresent("index", index);
    writer.setIfPresent("selector", selector);
    writer.setIfPresent("tag", tag);
    return writer.setIfPresent("text", text);
}

CDPPointDescription CDPPointDescription::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPPointDescription description;
    description.source = reader.requiredString("source");
    description.tag = reader.optionalString("tag");
    description.id = reader.optionalString("id");
    description.classes = reader.requiredStrings("classes");
    description.text = reader.optionalString("text");
    description.uiId = reader.optionalString("uiId");
    description.uiIdRect = reader.optionalRecord<CoordinateRect>("uiIdRect");
    description.suggestedUiId = reader.optionalString("suggestedUiId");
    description.selector = reader.optionalString("selector");
    description.page = reader.optionalRecord<Page>("page");
    description.surface = reader.optionalRecord<Surface>("surface");
    return description;
}

JSONValue CDPPointDescription::json() const {
    RecordWriter writer;
    writer.set("source", JSONValue(source));
    writer.setIfPresent("tag", tag);
    writer.setIfPresent("id", id);
    writer.set("classes", DodedaZid::makeJSON(classes));
    writer.setIfPresent("text", text);
    writer.setIfPresent("uiId", uiId);
    writer.setIfPresent("uiIdRect", uiIdRect);
    writer.setIfPresent("suggestedUiId", suggestedUiId);
    writer.setIfPresent("selector", selector);
    writer.setIfPresent("page", page);
    return writer.setIfPresent("surface", surface);
}

} // namespace RecordingCore
