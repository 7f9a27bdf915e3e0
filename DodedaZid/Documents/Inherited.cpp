// What a tutorial inherits from the levels above it: each setting from the nearest level
// that has it, the rules and terms of both levels merged, and the filling of tutorial
// documents and teaching briefs in memory.
#include "DodedaZid/Documents/Inherited.h"

#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Folding.h"

#include <algorithm>

namespace DodedaZid {

namespace {

// The first level, nearest first, for which get gives a value, with that level's name.
template <class T, class Get>
std::optional<Inherited<T>> nearest(const Levels& levels, Get get) {
    for (const Levels::Link& link : levels.chain())
        if (std::optional<T> value = get(link.settings))
            return Inherited<T>{std::move(*value), std::string(link.from)};
    return std::nullopt;
}

JSONValue textList(const std::vector<std::string>& texts) { return JSONValue(JSONValue::Array(texts.begin(), texts.end())); }

bool isUnset(const JSONValue* value) { return !value || value->isNull(); }

// A key of a teaching brief that the levels fill: absent, null or a blank text.
bool isEmptyBriefValue(const JSONValue* value) {
    return isUnset(value) || (value->isString() && jsTrimmed(*value->stringValue()).empty());
}

bool hasVoiceChoice(const JSONValue& tutorial) {
    const JSONValue* voice = tutorial["voice"];
    return voice && !isUnset((*voice)["choice"]);
}

JSONObject inheritedEntry(JSONValue value, const std::string& from) {
    return JSONObject{{"value", std::move(value)}, {"from", from}};
}

} // namespace

std::optional<Inherited<std::string>> Levels::brand() const {
    return nearest<std::string>(*this, [](const LevelSettings& settings) { return settings.brand; });
}

std::optional<Inherited<std::string>> Levels::language() const {
    return nearest<std::string>(*this, [](const LevelSettings& settings) {
        return settings.languages.empty() ? std::nullopt : std::optional<std::string>(settings.languages.front().tag);
    });
}

std::optional<Inherited<TutorialVoice>> Levels::voice(const std::optional<std::string>& language) const {
    return nearest<TutorialVoice>(*this, [&](const LevelSettings& settings) -> std::optional<TutorialVoice> {
        if (language)
            if (const LevelLanguage* entry = settings.language(*language); entry && entry->voice)
                return entry->voice;
        return settings.voice;
    });
}

std::optional<Inherited<TutorialVoice>> Levels::languageVoice(std::string_view language) const {
    return nearest<TutorialVoice>(*this, [&](const LevelSettings& settings) -> std::optional<TutorialVoice> {
        const LevelLanguage* entry = settings.language(language);
        return entry ? entry->voice : std::nullopt;
    });
}

std::optional<Inherited<JSONValue>> Levels::output(std::string_view key) const {
    return nearest<JSONValue>(*this, [&](const LevelSettings& settings) -> std::optional<JSONValue> {
        const JSONValue* value = settings.output.get(key);
        return value ? std::optional<JSONValue>(*value) : std::nullopt;
    });
}

std::optional<Inherited<std::string>> Levels::audience() const {
    return nearest<std::string>(*this, [](const LevelSettings& settings) { return settings.audience; });
}

std::optional<Inherited<std::string>> Levels::priorKnowledge() const {
    return nearest<std::string>(*this, [](const LevelSettings& settings) { return settings.priorKnowledge; });
}

std::optional<Inherited<std::vector<std::string>>> Levels::outOfScope() const {
    return nearest<std::vector<std::string>>(*this, [](const LevelSettings& settings) { return settings.outOfScope; });
}

LevelLanguage::UI Levels::ui(std::string_view language) const {
    const auto found = nearest<LevelLanguage::UI>(*this, [&](const LevelSettings& settings) -> std::optional<LevelLanguage::UI> {
        const LevelLanguage* entry = settings.language(language);
        return entry ? entry->ui : std::nullopt;
    });
    return found ? found->value : LevelLanguage::UI::reuse;
}

std::vector<Levels::RuleFrom> Levels::allRules() const {
    std::vector<RuleFrom> merged;
    // Farthest level first, so a nearer rule takes the place of a farther one.
    const std::vector<Link> links = chain();
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        for (const LevelRule& rule : link->settings.rules) {
            const auto same = std::find_if(merged.begin(), merged.end(), [&](const RuleFrom& entry) { return entry.rule.id == rule.id; });
            if (same != merged.end()) {
                if (rule.off)
                    merged.erase(same);
                else
                    *same = {rule, std::string(link->from)};
            } else if (!rule.off) {
                merged.push_back({rule, std::string(link->from)});
            }
        }
    return merged;
}

std::vector<LevelRule> Levels::turnedOff() const {
    std::vector<LevelRule> off;
    if (collection)
        for (const LevelRule& rule : collection->model.settings.rules)
            if (rule.off)
                off.push_back(rule);
    return off;
}

std::vector<Levels::RuleFrom> Levels::rules(const std::optional<std::string>& stage, const std::optional<std::string>& language,
                                            const std::optional<std::string>& edition) const {
    std::vector<RuleFrom> holding = allRules();
    std::erase_if(holding, [&](const RuleFrom& entry) { return !entry.rule.applies(stage, language, edition); });
    return holding;
}

std::vector<LevelTerm> Levels::terms() const {
    std::vector<LevelTerm> merged;
    const std::vector<Link> links = chain();
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        for (const LevelTerm& term : link->settings.terms) {
            const std::string word = PlatformKit::lowercased(term.term);
            const auto same = std::find_if(merged.begin(), merged.end(),
                                           [&](const LevelTerm& entry) { return PlatformKit::lowercased(entry.term) == word; });
            if (same != merged.end())
                *same = term;
            else
                merged.push_back(term);
        }
    return merged;
}

std::vector<LevelEdition> Levels::editions() const {
    if (!project)
        return {};
    std::vector<LevelEdition> offered = project->model.editions;
    if (collection && !collection->model.editions.empty()) {
        const std::vector<std::string>& keys = collection->model.editions;
        std::erase_if(offered, [&](const LevelEdition& edition) { return std::find(keys.begin(), keys.end(), edition.key) == keys.end(); });
    }
    return offered;
}

std::vector<Levels::LanguageEntry> Levels::languages() const {
    const std::vector<LevelLanguage>* listed = nullptr;
    if (collection && !collection->model.settings.languages.empty())
        listed = &collection->model.settings.languages;
    else if (project)
        listed = &project->model.settings.languages;
    std::vector<LanguageEntry> entries;
    if (listed)
        for (const LevelLanguage& language : *listed)
            entries.push_back({language.tag, language.required.value_or(true)});
    return entries;
}

JSONValue Levels::filling(JSONValue tutorial) const {
    JSONObject* document = tutorial.objectValue();
    if (isEmpty() || !document)
        return tutorial;

    if (isUnset(document->get("brand")))
        if (const auto inherited = brand())
            document->set("brand", inherited->value);
    if (isUnset(document->get("language")))
        if (const auto inherited = language())
            document->set("language", inherited->value);

    const JSONValue* voiceMember = document->get("voice");
    JSONObject voiceObject = voiceMember && voiceMember->isObject() ? *voiceMember->objectValue() : JSONObject();
    if (isUnset(voiceObject.get("choice"))) {
        const JSONValue* tag = document->get("language");
        const std::optional<std::string> language = tag && tag->isString() ? std::optional<std::string>(*tag->stringValue()) : std::nullopt;
        if (const auto inherited = voice(language)) {
            voiceObject.set("choice", inherited->value.json());
            document->set("voice", std::move(voiceObject));
        }
    }

    const JSONValue* outputMember = document->get("output");
    JSONObject outputObject = outputMember && outputMember->isObject() ? *outputMember->objectValue() : JSONObject();
    bool filled = false;
    for (const std::string_view key : LevelSettings::outputKeys) {
        if (outputObject.has(key))
            continue;
        if (const auto inherited = output(key)) {
            outputObject.set(std::string(key), inherited->value);
            filled = true;
        }
    }
    if (filled)
        document->set("output", std::move(outputObject));
    return tutorial;
}

std::optional<JSONValue> Levels::fillingBrief(std::optional<JSONValue> brief) const {
    JSONObject* object = brief ? brief->objectValue() : nullptr;
    if (isEmpty() || !object)
        return brief;
    if (isEmptyBriefValue(object->get("audience")))
        if (const auto inherited = audience())
            object->set("audience", inherited->value);
    if (isEmptyBriefValue(object->get("priorKnowledge")))
        if (const auto inherited = priorKnowledge())
            object->set("priorKnowledge", inherited->value);
    if (isEmptyBriefValue(object->get("outOfScope")))
        if (const auto inherited = outOfScope())
            object->set("outOfScope", textList(inherited->value));
    return brief;
}

JSONValue Levels::fillingPlanBrief(JSONValue plan) const {
    JSONObject* object = plan.objectValue();
    if (isEmpty() || !object)
        return plan;
    if (JSONValue* brief = object->get("teachingBrief"))
        *brief = *fillingBrief(std::move(*brief));
    return plan;
}

JSONObject Levels::inheritedFields(const JSONValue& tutorial) const {
    JSONObject fields;
    if (isUnset(tutorial["brand"]))
        if (const auto inherited = brand())
            fields.set("brand", inheritedEntry(inherited->value, inherited->from));
    const auto inheritedLanguage = language();
    if (isUnset(tutorial["language"]) && inheritedLanguage)
        fields.set("language", inheritedEntry(inheritedLanguage->value, inheritedLanguage->from));
    if (!hasVoiceChoice(tutorial)) {
        const JSONValue* tag = tutorial["language"];
        std::optional<std::string> language;
        if (tag && tag->isString())
            language = *tag->stringValue();
        else if (inheritedLanguage)
            language = inheritedLanguage->value;
        if (const auto inherited = voice(language))
            fields.set("voice", inheritedEntry(inherited->value.json(), inherited->from));
    }
    const JSONValue* outputMember = tutorial["output"];
    const JSONObject* outputObject = outputMember ? outputMember->objectValue() : nullptr;
    for (const std::string_view key : LevelSettings::outputKeys) {
        if (outputObject && outputObject->has(key))
            continue;
        if (const auto inherited = output(key))
            fields.set("output." + std::string(key), inheritedEntry(inherited->value, inherited->from));
    }
    if (const auto inherited = audience())
        fields.set("audience", inheritedEntry(inherited->value, inherited->from));
    if (const auto inherited = priorKnowledge())
        fields.set("priorKnowledge", inheritedEntry(inherited->value, inherited->from));
    if (const auto inherited = outOfScope())
        fields.set("outOfScope", inheritedEntry(textList(inherited->value), inherited->from));
    return fields;
}

} // namespace DodedaZid
