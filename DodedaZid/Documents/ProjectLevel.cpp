#include "DodedaZid/Documents/ProjectLevel.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <array>
#include <set>

namespace DodedaZid {

namespace {

// The guide templates a project may name, in the order they are offered.
constexpr std::array<std::string_view, 3> guideTemplateIDs = {"handover", "training", "software-help"};

// "template" when it is a string; otherwise the template the kind of work in "about"
// stands for: a client's handover or a product's software help.
struct GuideTemplate {
    std::optional<std::string> id;
    bool written = false;
};

GuideTemplate guideTemplateOf(const JSONObject& project) {
    if (const JSONValue* named = project.get("template"); named && named->isString())
        return {*named->stringValue(), true};
    if (const JSONValue* about = project.get("about")) {
        if (const JSONValue* kind = (*about)["kind"]; kind && kind->isString()) {
            if (*kind->stringValue() == "client")
                return {"handover", false};
            if (*kind->stringValue() == "product")
                return {"software-help", false};
        }
    }
    return {};
}

JSONObject objectMember(const JSONObject& object, std::string_view key) {
    const JSONValue* member = object.get(key);
    return member && member->isObject() ? *member->objectValue() : JSONObject();
}

} // namespace

WendlorinProject WendlorinProject::fromJSON(const JSONValue& json) {
    const JSONObject* object = json.objectValue();
    if (!object)
        throw StudioError("wendlorin-project.json must be an object.");
    const JSONValue* version = object->get("version");
    if (!version || !version->isNumber() || *version->numberValue() != 1)
        throw StudioError("wendlorin-project.json needs version 1.");
    const JSONValue* title = object->get("title");
    if (!title || !title->isString() || jsTrimmed(*title->stringValue()).empty())
        throw StudioError("wendlorin-project.json needs a title.");

    WendlorinProject project;
    project.title = *title->stringValue();
    project.about = objectMember(*object, "about");

    const GuideTemplate guide = guideTemplateOf(*object);
    if (guide.written && std::find(guideTemplateIDs.begin(), guideTemplateIDs.end(), *guide.id) == guideTemplateIDs.end()) {
        std::string ids;
        for (const std::string_view id : guideTemplateIDs)
            ids += std::string(id) + ", ";
        throw StudioError("wendlorin-project.json: template is " + ids + "or left out for anything else.");
    }
    project.guideTemplate = guide.id;

    if (const JSONValue* profile = object->get("profile"); profile && profile->isString())
        project.profile = *profile->stringValue();

    try {
        project.settings = LevelSettings::fromLevelFile(*object);
    } catch (const StudioError& error) {
        throw StudioError("wendlorin-project.json: " + error.message());
    }

    if (const JSONValue* editions = object->get("editions"); editions && editions->isArray()) {
        const JSONValue::Array& elements = *editions->arrayValue();
        for (std::size_t i = 0; i < elements.size(); ++i)
            project.editions.push_back(
                LevelEdition::fromJSON(elements[i], "wendlorin-project.json: editions[" + std::to_string(i) + "]"));
    }
    std::set<std::string> keys;
    for (const LevelEdition& edition : project.editions)
        if (!keys.insert(edition.key).second)
            throw StudioError("wendlorin-project.json: edition " + edition.key + " is listed twice.");
    for (const LevelEdition& edition : project.editions)
        if (edition.from && !keys.contains(*edition.from))
            throw StudioError("wendlorin-project.json: edition " + edition.key + " is made from " + *edition.from +
                              ", which is not an edition.");

    project.online = objectMember(*object, "online");
    project.source = *object;
    return project;
}

const LevelEdition* WendlorinProject::edition(std::string_view key) const {
    for (const LevelEdition& edition : editions)
        if (edition.key == key)
            return &edition;
    return nullptr;
}

} // namespace DodedaZid
