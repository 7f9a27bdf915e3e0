#include "VudodUro/Synthesis/NarrationVoice.h"

#include "VudodUro/Synthesis/OnDeviceVoices.h"
#include "VudodUro/Synthesis/SystemVoiceCatalogue.h"

#include <array>
#include <functional>

namespace VudodUro {

using DodedaZid::JSONObject;
using DodedaZid::JSONValue;

namespace {

// The first character (a whole UTF-8 sequence) upper-cased when it is an ASCII letter;
// voice ids are ASCII.
std::string capitalisedFirst(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Each word's first letter upper-cased and the rest lower-cased.
std::string capitalisedWords(std::string text) {
    bool start = true;
    for (char& c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && start && c >= 'a')
            c = static_cast<char>(c - 'a' + 'A');
        else if (letter && !start && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        start = !letter && !(c >= '0' && c <= '9');
    }
    return text;
}

std::optional<std::string> nonEmptyText(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object[key];
    if (value && value->isString() && !value->stringValue()->empty())
        return *value->stringValue();
    return std::nullopt;
}

std::string textOrEmpty(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object[key];
    return value && value->isString() ? *value->stringValue() : std::string();
}

} // namespace

NarrationVoice::NarrationVoice(VoiceProviderID provider, std::string voice, std::optional<std::string> name)
    : provider(provider), voice(std::move(voice)), name(name && !name->empty() ? std::move(name) : std::nullopt) {}

std::string NarrationVoice::displayName() const {
    if (name)
        return *name;
    const bool none = voice.empty();
    switch (provider) {
    case VoiceProviderID::elevenLabs: return none ? "an ElevenLabs voice" : "ElevenLabs voice " + voice;
    case VoiceProviderID::openAI:
    case VoiceProviderID::gemini:
    case VoiceProviderID::soniox: return none ? "a " + VudodUro::displayName(provider) + " voice" : capitalisedFirst(voice);
    case VoiceProviderID::system:
        if (none)
            return "the system voice";
        if (voice == SystemVoiceCatalogue::systemSettingsVoiceID)
            return "System voice";
        return plainName(SystemVoiceCatalogue::shownName(voice));
    case VoiceProviderID::kokoro:
        if (none)
            return "a Kokoro voice";
        return KokoroVoices::name(voice).value_or(voice);
    case VoiceProviderID::qwen:
        if (none)
            return "a Qwen voice";
        if (const auto builtIn = QwenVoices::builtIn(voice))
            return builtIn->name;
        return "your Qwen voice";
    }
    return voice;
}

bool NarrationVoice::isPaid() const {
    return provider == VoiceProviderID::elevenLabs || provider == VoiceProviderID::openAI ||
           provider == VoiceProviderID::gemini || provider == VoiceProviderID::soniox;
}

bool NarrationVoice::isOther(const NarrationVoice& other) const {
    if (provider != other.provider)
        return true;
    if (voice.empty() || other.voice.empty())
        return false;
    return voice != other.voice;
}

std::string NarrationVoice::plainName(std::string_view name) {
    for (const std::string_view ending : {std::string_view(" (Premium)"), std::string_view(" (Enhanced)")})
        if (name.ends_with(ending))
            return std::string(name.substr(0, name.size() - ending.size()));
    return std::string(name);
}

std::optional<NarrationVoice> NarrationVoice::madeWith(const std::optional<std::string>& origin,
                                                       const std::optional<std::string>& voiceId,
                                                       const std::optional<NarrationVoice>& legacy) {
    if (!origin)
        return std::nullopt;
    const auto provider = parseVoiceProviderID(*origin);
    if (!provider)
        return std::nullopt;
    if (voiceId && !voiceId->empty())
        return NarrationVoice(*provider, *voiceId);
    if (legacy && legacy->provider == *provider)
        return NarrationVoice(*provider, legacy->voice, legacy->name);
    return NarrationVoice(*provider, "");
}

ListedVoice::ListedVoice(std::string id, std::string name, std::optional<std::string> detail,
                         std::optional<std::string> language, std::optional<std::string> previewURL)
    : id(std::move(id)), name(std::move(name)), detail(detail && !detail->empty() ? std::move(detail) : std::nullopt),
      language(std::move(language)), previewURL(std::move(previewURL)) {}

namespace {

std::optional<NarrationVoice> voiceFrom(const JSONValue* stored, std::optional<VoiceProviderID> provider) {
    if (!stored || !stored->isObject())
        return std::nullopt;
    const JSONObject& object = *stored->objectValue();
    if (!provider) {
        const JSONValue* raw = object["provider"];
        if (!raw || !raw->isString())
            return std::nullopt;
        provider = parseVoiceProviderID(*raw->stringValue());
        if (!provider || !isOffered(*provider))
            return std::nullopt;
    }
    return NarrationVoice(*provider, textOrEmpty(object, "voice"), nonEmptyText(object, "name"));
}

} // namespace

std::optional<NarrationVoice> NarrationVoiceSetting::read() const {
    const auto stored = defaults_.value(key);
    return voiceFrom(stored ? &*stored : nullptr, std::nullopt);
}

void NarrationVoiceSetting::write(const std::optional<NarrationVoice>& voice) {
    if (!voice) {
        defaults_.remove(key);
        return;
    }
    defaults_.update([&](JSONObject& values) {
        values.set(std::string(key), JSONValue(dictionary(*voice)));
        JSONObject perProvider;
        if (const JSONValue* stored = values[perProviderKey]; stored && stored->isObject())
            perProvider = *stored->objectValue();
        perProvider.set(toString(voice->provider), JSONValue(dictionary(*voice)));
        values.set(std::string(perProviderKey), JSONValue(std::move(perProvider)));
    });
}

std::optional<NarrationVoice> NarrationVoiceSetting::lastVoice(VoiceProviderID provider) const {
    if (!isOffered(provider))
        return std::nullopt;
    const auto stored = defaults_.value(perProviderKey);
    if (!stored || !stored->isObject())
        return std::nullopt;
    return voiceFrom((*stored->objectValue())[toString(provider)], provider);
}

JSONObject NarrationVoiceSetting::dictionary(const NarrationVoice& voice) {
    JSONObject object{{"provider", JSONValue(toString(voice.provider))}, {"voice", JSONValue(voice.voice)}};
    if (voice.name)
        object.set("name", JSONValue(*voice.name));
    return object;
}

bool MusicGenerationSetting::isOn() const {
    const auto stored = defaults_.value(key);
    return stored && stored->isBool() && *stored->boolValue();
}

void MusicGenerationSetting::write(bool on) { defaults_.set(std::string(key), JSONValue(on)); }

namespace OpenAIVoices {

const std::vector<ListedVoice>& voices() {
    static const std::vector<ListedVoice> list = [] {
        std::vector<ListedVoice> made;
        for (const char* id : {"marin", "cedar", "alloy", "ash", "ballad", "coral", "echo", "sage", "shimmer", "verse"})
            made.emplace_back(id, capitalisedFirst(id));
        return made;
    }();
    return list;
}

std::optional<std::string> voiceProblem(std::string_view voice) {
    if (voice.empty())
        return "Choose an OpenAI voice such as Marin or Cedar.";
    if (voice == "fable" || voice == "nova" || voice == "onyx")
        return "OpenAI Realtime does not offer " + capitalisedWords(std::string(voice)) +
               ". Choose a replacement such as Marin or Cedar for this tutorial or in Settings > Voices.";
    return std::nullopt;
}

} // namespace OpenAIVoices

namespace GeminiVoices {

const std::vector<ListedVoice>& voices() {
    static const std::vector<ListedVoice> list = [] {
        static constexpr std::array<std::pair<const char*, const char*>, 30> entries = {{
            {"Zephyr", "Bright"},         {"Puck", "Upbeat"},          {"Charon", "Informative"},
            {"Kore", "Firm"},             {"Fenrir", "Excitable"},     {"Leda", "Youthful"},
            {"Orus", "Firm"},             {"Aoede", "Breezy"},         {"Callirrhoe", "Easy-going"},
            {"Autonoe", "Bright"},        {"Enceladus", "Breathy"},    {"Iapetus", "Clear"},
            {"Umbriel", "Easy-going"},    {"Algieba", "Smooth"},       {"Despina", "Smooth"},
            {"Erinome", "Clear"},         {"Algenib", "Gravelly"},     {"Rasalgethi", "Informative"},
            {"Laomedeia", "Upbeat"},      {"Achernar", "Soft"},        {"Alnilam", "Firm"},
            {"Schedar", "Even"},          {"Gacrux", "Mature"},        {"Pulcherrima", "Forward"},
            {"Achird", "Friendly"},       {"Zubenelgenubi", "Casual"}, {"Vindemiatrix", "Gentle"},
            {"Sadachbia", "Lively"},      {"Sadaltager", "Knowledgeable"}, {"Sulafat", "Warm"},
        }};
        std::vector<ListedVoice> made;
        for (const auto& entry : entries)
            made.emplace_back(entry.first, entry.first, entry.second);
        return made;
    }();
    return list;
}

} // namespace GeminiVoices

} // namespace VudodUro

std::size_t std::hash<VudodUro::NarrationVoice>::operator()(const VudodUro::NarrationVoice& voice) const noexcept {
    std::string fed = VudodUro::toString(voice.provider);
    fed += '\0';
    fed += voice.voice;
    fed += '\0';
    fed += voice.name ? "1" + *voice.name : "0";
    return std::hash<std::string>()(fed);
}
