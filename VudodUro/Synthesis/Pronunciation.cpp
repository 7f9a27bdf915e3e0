#include "VudodUro/Synthesis/Pronunciation.h"

#include "PlatformKit/Text/Normalization.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/VudodUroError.h"

namespace VudodUro {

namespace {

std::optional<std::string> stringMember(const JSValue& json, const char* key) {
    const JSValue* value = json[key];
    return value && value->isString() ? std::optional(*value->stringValue()) : std::nullopt;
}

// Not empty once trimmed, and at most `limit` UTF-16 code units as written.
bool isUsableText(const JSValue* value, std::size_t limit) {
    return value && value->isString() && !JSText::trim(*value->stringValue()).empty() &&
           JSText::length(*value->stringValue()) <= limit;
}

} // namespace

std::optional<PronunciationDictionaryLocator> PronunciationDictionaryLocator::fromJSON(const JSValue& json) {
    const auto id = stringMember(json, "id");
    if (!json.isObject() || !id)
        return std::nullopt;
    return PronunciationDictionaryLocator{*id, stringMember(json, "versionId"), stringMember(json, "name")};
}

JSValue PronunciationDictionaryLocator::jsonValue() const {
    JSObject object;
    object.set("id", JSValue(id));
    if (versionId)
        object.set("versionId", JSValue(*versionId));
    if (name)
        object.set("name", JSValue(*name));
    return object;
}

PronunciationGlossary PronunciationGlossary::fromJSON(const JSValue& json) {
    const auto refuse = [](std::string message) { return VudodUroError::invalidRequest(std::move(message)); };
    if (!json.isObject())
        throw refuse("Glossary must be a JSON object.");
    for (const auto& key : json.objectValue()->keys())
        if (key != "name" && key != "description" && key != "rules")
            throw refuse("Unsupported glossary field: " + key);
    if (!isUsableText(json["name"], 300))
        throw refuse("Glossary needs a name (at most 300 characters).");
    PronunciationGlossary glossary;
    glossary.name = *json["name"]->stringValue();
    if (const JSValue* description = json["description"]) {
        if (!description->isString())
            throw refuse("Glossary description must be text.");
        glossary.description = *description->stringValue();
    }
    const JSValue* rules = json["rules"];
    if (!rules || !rules->isArray() || rules->arrayValue()->empty() || rules->arrayValue()->size() > 1000)
        throw refuse("Glossary needs 1\u20131000 rules.");
    for (const auto& element : *rules->arrayValue()) {
        if (!element.isObject())
            throw refuse("Each rule must be an object.");
        for (const auto& key : element.objectValue()->keys())
            if (key != "text" && key != "alias" && key != "caseSensitive" && key != "wordBoundaries")
                throw refuse("Unsupported rule field: " + key);
        if (!isUsableText(element["text"], 500) || !isUsableText(element["alias"], 500))
            throw refuse("Each rule needs text and alias.");
        PronunciationRule rule{*element["text"]->stringValue(), *element["alias"]->stringValue()};
        for (auto [key, flag] : {std::pair{"caseSensitive", &rule.caseSensitive}, std::pair{"wordBoundaries", &rule.wordBoundaries}}) {
            if (const JSValue* value = element[key]) {
                if (!value->isBool())
                    throw refuse(std::string("Rule ") + key + " must be true or false.");
                *flag = *value->boolValue();
            }
        }
        glossary.rules.push_back(std::move(rule));
    }
    return glossary;
}

JSValue PronunciationGlossary::addFromRulesBody() const {
    JSObject body;
    body.set("name", JSValue(name));
    if (description && !description->empty())
        body.set("description", JSValue(*description));
    JSValue::Array list;
    for (const auto& rule : rules)
        list.push_back(JSValue::object({{"type", "alias"},
                                        {"string_to_replace", rule.text},
                                        {"alias", rule.alias},
                                        {"case_sensitive", rule.caseSensitive},
                                        {"word_boundaries", rule.wordBoundaries}}));
    body.set("rules", JSValue(std::move(list)));
    return body;
}

std::vector<PronunciationDictionaryLocator> PronunciationGlossary::applyLocator(
    const std::vector<PronunciationDictionaryLocator>& current, const std::string& name, const std::string& id,
    const std::optional<std::string>& versionId) {
    const std::string wanted = PlatformKit::canonicallyComposed(name);
    std::vector<PronunciationDictionaryLocator> out;
    for (const auto& locator : current)
        if (!locator.name || PlatformKit::canonicallyComposed(*locator.name) != wanted)
            out.push_back(locator);
    out.push_back({id, versionId && !versionId->empty() ? versionId : std::nullopt, name});
    if (out.size() > 3)
        throw VudodUroError::invalidRequest(
            "A tutorial can use at most three pronunciation dictionaries. Remove one from tutorial.json first.");
    return out;
}

} // namespace VudodUro
