#include "DodedaZid/Model/VoiceSettings.h"

#include <functional>

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

TutorialVoice TutorialVoice::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    TutorialVoice voice;
    voice.provider = reader.string("provider");
    voice.voice = reader.optionalString("voice").value_or("");
    voice.name = reader.optionalString("name");
    return voice;
}

JSONValue TutorialVoice::json() const {
    JSONObject object;
    object.set("provider", provider);
    object.set("voice", voice);
    object.setIfPresent("name", name);
    return object;
}

std::size_t TutorialVoiceHash::operator()(const TutorialVoice& voice) const noexcept {
    std::hash<std::string> text;
    std::size_t hash = text(voice.provider);
    auto combine = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    combine(text(voice.voice));
    // A presence marker keeps an absent name apart from an empty one.
    combine(voice.name ? 1 : 0);
    if (voice.name)
        combine(text(*voice.name));
    return hash;
}

PronunciationDictionary PronunciationDictionary::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    PronunciationDictionary dictionary;
    dictionary.id = reader.string("id");
    dictionary.versionId = reader.optionalString("versionId");
    dictionary.name = reader.optionalString("name");
    return dictionary;
}

JSONValue PronunciationDictionary::json() const {
    JSONObject object;
    object.set("id", id);
    object.setIfPresent("versionId", versionId);
    object.setIfPresent("name", name);
    return object;
}

VoiceSettings VoiceSettings::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    VoiceSettings settings;
    settings.voiceId = reader.optionalString("voiceId");
    if (const JSONValue* choice = reader.object().get("choice"); choice && !choice->isNull())
        settings.choice = TutorialVoice::fromJSON(*choice, path + ".choice");
    settings.modelId = reader.string("modelId");
    settings.speed = reader.number("speed");
    settings.stability = reader.number("stability");
    settings.similarity = reader.number("similarity");
    settings.style = reader.number("style");
    settings.speakerBoost = reader.boolean("speakerBoost");
    settings.continuity = reader.string("continuity");
    if (reader.object().has("pronunciationDictionaries"))
        settings.pronunciationDictionaries =
            reader.array("pronunciationDictionaries", &PronunciationDictionary::fromJSON);
    return settings;
}

JSONValue VoiceSettings::json() const {
    JSONObject object;
    object.setIfPresent("voiceId", voiceId);
    object.setIfPresent("choice", choice);
    object.set("modelId", modelId);
    object.set("speed", speed);
    object.set("stability", stability);
    object.set("similarity", similarity);
    object.set("style", style);
    object.set("speakerBoost", speakerBoost);
    object.set("continuity", continuity);
    object.setIfPresent("pronunciationDictionaries", pronunciationDictionaries);
    return object;
}

} // namespace DodedaZid
