#include "DodedaZid/Documents/LevelSettings.h"

#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/PlainTextOrder.h"

#include <algorithm>
#include <set>
#include <span>

namespace DodedaZid {

namespace {

const std::string* stringMember(const JSONObject& object, std::string_view key) {
    const JSONValue* member = object.get(key);
    return member ? member->stringValue() : nullptr;
}

std::optional<std::string> optionalString(const JSONObject& object, std::string_view key) {
    const std::string* text = stringMember(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<bool> optionalBool(const JSONObject& object, std::string_view key) {
    const JSONValue* member = object.get(key);
    return member ? member->boolValue() : std::nullopt;
}

bool isBlank(const std::string* text) { return !text || jsTrimmed(*text).empty(); }

// A voice member: absent or null gives none; anything else is read as a voice at path.
std::optional<TutorialVoice> voiceMember(const JSONObject& object, const std::string& path) {
    const JSONValue* member = object.get("voice");
    if (!member || member->isNull())
        return std::nullopt;
    return TutorialVoice::fromJSON(*member, path);
}

template <class Record>
std::vector<Record> records(const JSONObject& object, std::string_view key) {
    std::vector<Record> result;
    const JSONValue* member = object.get(key);
    const JSONValue::Array* elements = member ? member->arrayValue() : nullptr;
    if (!elements)
        return result;
    for (std::size_t i = 0; i < elements->size(); ++i)
        result.push_back(Record::fromJSON((*elements)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return result;
}

std::string joined(std::span<const std::string_view> words) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty())
            text += ", ";
        text += word;
    }
    return text;
}

JSONValue textList(const std::vector<std::string>& texts) {
    JSONValue::Array elements(texts.begin(), texts.end());
    return JSONValue(std::move(elements));
}

} // namespace

// ---- Languages ----

std::string_view toString(LevelLanguage::UI ui) { return ui == LevelLanguage::UI::reuse ? "reuse" : "record"; }

std::optional<LevelLanguage::UI> parseLevelLanguageUI(std::string_view word) {
    if (word == "reuse")
        return LevelLanguage::UI::reuse;
    if (word == "record")
        return LevelLanguage::UI::record;
    return std::nullopt;
}

LevelLanguage LevelLanguage::fromJSON(const JSONValue& json, const std::string& at) {
    LevelLanguage language;
    if (const std::string* tag = json.stringValue()) {
        if (!Levels::isLanguageTag(*tag))
            throw StudioError(at + ": " + *tag + " is not a language tag such as en or pt-BR.");
        language.tag = *tag;
        return language;
    }
    const JSONObject* object = json.objectValue();
    const std::string* tag = object ? stringMember(*object, "tag") : nullptr;
    if (!tag || !Levels::isLanguageTag(*tag))
        throw StudioError(at + ": a language tag, or {tag, voice?, ui?, required?}.");
    language.tag = *tag;
    language.voice = voiceMember(*object, at + ".voice");
    if (const std::string* ui = stringMember(*object, "ui")) {
        language.ui = parseLevelLanguageUI(*ui);
        if (!language.ui)
            throw StudioError(at + ".ui: reuse (keep the footage) or record (record the app again).");
    }
    language.required = optionalBool(*object, "required");
    return language;
}

JSONValue LevelLanguage::json() const {
    JSONObject object;
    object.set("tag", tag);
    if (voice)
        object.set("voice", voice->json());
    if (ui)
        object.set("ui", JSONValue(toString(*ui)));
    object.setIfPresent("required", required);
    return object;
}

// ---- Terms ----

LevelTerm LevelTerm::fromJSON(const JSONValue& json, const std::string& at) {
    const JSONObject* object = json.objectValue();
    const std::string* term = object ? stringMember(*object, "term") : nullptr;
    if (isBlank(term))
        throw StudioError(at + ": {term, say?, translations?}.");
    LevelTerm result;
    result.term = *term;
    result.say = optionalString(*object, "say");
    if (const JSONValue* translations = object->get("translations"); translations && translations->isObject()) {
        for (const auto& [tag, word] : *translations->objectValue()) {
            if (!Levels::isLanguageTag(tag) || !word.isString())
                throw StudioError(at + ".translations: {language tag: word}.");
            result.translations[tag] = *word.stringValue();
        }
    }
    return result;
}

JSONValue LevelTerm::json() const {
    JSONObject object;
    object.set("term", term);
    object.setIfPresent("say", say);
    if (!translations.empty()) {
        std::vector<std::string> tags;
        for (const auto& [tag, word] : translations)
            tags.push_back(tag);
        std::stable_sort(tags.begin(), tags.end(), PlatformKit::plainTextLess);
        JSONObject words;
        for (const std::string& tag : tags)
            words.set(tag, translations.at(tag));
        object.set("translations", std::move(words));
    }
    return object;
}

// ---- Rules ----

LevelRule LevelRule::fromJSON(const JSONValue& json, const std::string& at) {
    const JSONObject* object = json.objectValue();
    if (!object)
        throw StudioError(at + ": an object {id, text, stages?, languages?, editions?}.");
    const std::string* id = stringMember(*object, "id");
    if (!id || !Levels::isRuleID(*id))
        throw StudioError(at + ".id: lowercase letters, digits and hyphens, at most 60.");

    LevelRule rule;
    rule.id = *id;
    rule.off = optionalBool(*object, "off").value_or(false);
    rule.reason = optionalString(*object, "reason");
    rule.text = optionalString(*object, "text").value_or("");
    if (rule.off) {
        if (isBlank(stringMember(*object, "reason")))
            throw StudioError(at + " (" + rule.id + "): a rule turned off says why in reason.");
    } else if (isBlank(stringMember(*object, "text"))) {
        throw StudioError(at + " (" + rule.id + "): text, the rule in plain words.");
    }

    rule.stages = Levels::strings(object->get("stages"), at + ".stages");
    for (const std::string& stage : rule.stages)
        if (std::find(allStages.begin(), allStages.end(), stage) == allStages.end())
            throw StudioError(at + ".stages: " + joined(allStages) + "; not " + stage + ".");
    rule.languages = Levels::strings(object->get("languages"), at + ".languages");
    for (const std::string& language : rule.languages)
        if (!Levels::isLanguageTag(language))
            throw StudioError(at + ".languages: " + language + " is not a language tag such as en or pt-BR.");
    rule.editions = Levels::strings(object->get("editions"), at + ".editions");
    return rule;
}

JSONValue LevelRule::json() const {
    JSONObject object;
    object.set("id", id);
    if (off) {
        object.set("off", true);
        object.setIfPresent("reason", reason);
        return object;
    }
    object.set("text", text);
    if (!stages.empty())
        object.set("stages", textList(stages));
    if (!languages.empty())
        object.set("languages", textList(languages));
    if (!editions.empty())
        object.set("editions", textList(editions));
    return object;
}

bool LevelRule::applies(const std::optional<std::string>& stage, const std::optional<std::string>& language,
                        const std::optional<std::string>& edition) const {
    const bool stageHolds = !stage || stages.empty() || std::find(stages.begin(), stages.end(), *stage) != stages.end();
    const bool languageHolds =
        !language || languages.empty() ||
        std::any_of(languages.begin(), languages.end(), [&](const std::string& listed) { return Levels::sameLanguage(listed, *language); });
    const bool editionHolds =
        editions.empty() || (edition && std::find(editions.begin(), editions.end(), *edition) != editions.end());
    return stageHolds && languageHolds && editionHolds;
}

// ---- Editions ----

std::string_view toString(LevelEdition::Status status) {
    switch (status) {
    case LevelEdition::Status::draft:
        return "draft";
    case LevelEdition::Status::released:
        return "released";
    case LevelEdition::Status::retired:
        return "retired";
    }
    return "released";
}

std::optional<LevelEdition::Status> parseLevelEditionStatus(std::string_view word) {
    for (const auto status : {LevelEdition::Status::draft, LevelEdition::Status::released, LevelEdition::Status::retired})
        if (toString(status) == word)
            return status;
    return std::nullopt;
}

LevelEdition LevelEdition::fromJSON(const JSONValue& json, const std::string& at) {
    const JSONObject* object = json.objectValue();
    const std::string* key = object ? stringMember(*object, "key") : nullptr;
    if (!key || !Levels::isRuleID(*key))
        throw StudioError(at + ".key: lowercase letters, digits and hyphens (wp7).");
    LevelEdition edition;
    edition.key = *key;
    const std::string* title = stringMember(*object, "title");
    if (isBlank(title))
        throw StudioError(at + " (" + edition.key + "): a title.");
    edition.title = *title;
    if (const std::string* status = stringMember(*object, "status")) {
        const std::optional<Status> parsed = parseLevelEditionStatus(*status);
        if (!parsed)
            throw StudioError(at + " (" + edition.key + ").status: draft, released or retired.");
        edition.status = *parsed;
    }
    edition.from = optionalString(*object, "from");
    return edition;
}

JSONValue LevelEdition::json() const {
    JSONObject object;
    object.set("key", key);
    object.set("title", title);
    object.set("status", JSONValue(toString(status)));
    object.setIfPresent("from", from);
    return object;
}

// ---- The settings of a level file ----

LevelSettings LevelSettings::fromLevelFile(const JSONObject& object) {
    LevelSettings settings;

    if (const std::string* brand = stringMember(object, "brand")) {
        if (!brand->empty() && brand->front() == '/')
            throw StudioError("brand is a brand id, not a folder.");
        settings.brand = *brand;
    }

    settings.voice = voiceMember(object, "voice");

    settings.languages = records<LevelLanguage>(object, "languages");
    std::set<std::string> tags;
    for (const LevelLanguage& language : settings.languages)
        if (!tags.insert(PlatformKit::lowercased(language.tag)).second)
            throw StudioError("languages: " + language.tag + " is listed twice.");

    settings.audience = optionalString(object, "audience");
    settings.priorKnowledge = optionalString(object, "priorKnowledge");

    if (object.has("outOfScope"))
        settings.outOfScope = Levels::strings(object.get("outOfScope"), "outOfScope");

    if (const JSONValue* output = object.get("output"); output && output->isObject()) {
        for (const auto& [key, value] : *output->objectValue()) {
            if (std::find(outputKeys.begin(), outputKeys.end(), key) != outputKeys.end())
                continue;
            if (key == "fps")
                throw StudioError("output: " + joined(outputKeys) +
                                  "; never fps, the frame rate is the person's, from Settings (decision 0191).");
            throw StudioError("output: " + joined(outputKeys) + "; not " + key + ".");
        }
        settings.output = *output->objectValue();
    }

    settings.terms = records<LevelTerm>(object, "terms");

    settings.rules = records<LevelRule>(object, "rules");
    std::set<std::string> ids;
    for (const LevelRule& rule : settings.rules)
        if (!ids.insert(rule.id).second)
            throw StudioError("rules: " + rule.id + " is listed twice.");

    return settings;
}

const LevelLanguage* LevelSettings::language(std::string_view tag) const {
    const std::string wanted = PlatformKit::lowercased(tag);
    for (const LevelLanguage& entry : languages)
        if (PlatformKit::lowercased(entry.tag) == wanted)
            return &entry;
    for (const LevelLanguage& entry : languages)
        if (Levels::sameLanguage(entry.tag, tag))
            return &entry;
    return nullptr;
}

} // namespace DodedaZid
