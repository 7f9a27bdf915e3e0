#include "VudodUro/Synthesis/VoiceProvider.h"

#include "VudodUro/JSON/Fingerprint.h"

#include <array>
#include <cmath>

namespace VudodUro {

namespace {

struct Names {
    VoiceProviderID id;
    const char* raw;
    const char* display;
};

constexpr std::array<Names, 7> names = {{{VoiceProviderID::elevenLabs, "elevenlabs", "ElevenLabs"},
                                         {VoiceProviderID::openAI, "openai", "OpenAI"},
                                         {VoiceProviderID::gemini, "gemini", "Gemini"},
                                         {VoiceProviderID::soniox, "soniox", "Soniox"},
                                         {VoiceProviderID::system, "system", "System voice"},
                                         {VoiceProviderID::kokoro, "kokoro", "Kokoro"},
                                         {VoiceProviderID::qwen, "qwen", "Qwen"}}};

} // namespace

std::string toString(VoiceProviderID id) { return names[static_cast<std::size_t>(id)].raw; }

std::string displayName(VoiceProviderID id) { return names[static_cast<std::size_t>(id)].display; }

std::optional<VoiceProviderID> parseVoiceProviderID(std::string_view raw) {
    for (const auto& entry : names)
        if (raw == entry.raw)
            return entry.id;
    return std::nullopt;
}

bool givesWordTiming(VoiceProviderID id) {
    return id == VoiceProviderID::elevenLabs || id == VoiceProviderID::soniox || id == VoiceProviderID::system ||
           id == VoiceProviderID::kokoro;
}

std::optional<KeyProvider> keyProvider(VoiceProviderID id) {
    switch (id) {
    case VoiceProviderID::elevenLabs: return KeyProvider::elevenLabs;
    case VoiceProviderID::openAI: return KeyProvider::openAI;
    case VoiceProviderID::gemini: return KeyProvider::gemini;
    case VoiceProviderID::soniox: return KeyProvider::soniox;
    default: return std::nullopt;
    }
}

const LocalVoiceModel* localModel(VoiceProviderID id) {
    switch (id) {
    case VoiceProviderID::kokoro: return &LocalVoiceModel::kokoro();
    case VoiceProviderID::qwen: return &LocalVoiceModel::qwenBase();
    default: return nullptr;
    }
}

namespace {

const JSValue* member(const JSValue& json, const char* key) { return json.isObject() ? json[key] : nullptr; }

std::optional<double> numberMember(const JSValue& json, const char* key) {
    const JSValue* found = member(json, key);
    return found && found->isNumber() ? found->numberValue() : std::nullopt;
}

std::optional<std::string> textMember(const JSValue& json, const char* key) {
    const JSValue* found = member(json, key);
    return found && found->isString() ? std::optional<std::string>(*found->stringValue()) : std::nullopt;
}

JSValue optionalNumber(const std::optional<double>& value) { return value ? JSValue(*value) : JSValue(); }

// The settings when validate() passes them.
template <class S>
std::optional<VoiceSettings> checked(S settings) {
    try {
        settings.validate();
    } catch (const VudodUroError&) {
        return std::nullopt;
    }
    return VoiceSettings{std::move(settings)};
}

} // namespace

void KokoroVoiceSettings::validate() const {
    if (!(std::isfinite(speed) && speed >= 0.5 && speed <= 2.0))
        throw VudodUroError::invalidRequest("Kokoro's speed must be between 0.5 and 2.");
}

void QwenVoiceSettings::validate() const {
    if (!(std::isfinite(temperature) && temperature >= 0.1 && temperature <= 1.5))
        throw VudodUroError::invalidRequest("Qwen's temperature must be between 0.1 and 1.5.");
}

std::optional<VoiceSettings> VoiceSettings::fromSoundJSON(VoiceProviderID provider, const JSValue& json) {
    switch (provider) {
    case VoiceProviderID::elevenLabs:
        try {
            return VoiceSettings{ElevenLabsVoiceSettings::fromJSON(json.isObject() ? &json : nullptr)};
        } catch (const VudodUroError&) {
            return std::nullopt;
        }
    case VoiceProviderID::openAI:
        return checked(OpenAIVoiceSettings::make(textMember(json, "model").value_or(std::string(OpenAIVoiceSettings::defaultModel)),
                                                 textMember(json, "instructions"), numberMember(json, "speed")));
    case VoiceProviderID::gemini:
        return VoiceSettings{GeminiVoiceSettings{textMember(json, "model").value_or(std::string(GeminiVoiceSettings::defaultModel)),
                                                 textMember(json, "style"), false}};
    case VoiceProviderID::soniox:
        return checked(SonioxVoiceSettings{textMember(json, "model").value_or(std::string(SonioxVoiceSettings::defaultModel)),
                                           numberMember(json, "speed").value_or(1.0)});
    case VoiceProviderID::system: {
        SystemVoiceSettings settings;
        if (const auto rate = numberMember(json, "rate")) {
            if (!(std::isfinite(*rate) && *rate >= 0.0 && *rate <= 1.0))
                return std::nullopt;
            settings.rate = static_cast<float>(*rate);
        }
        return VoiceSettings{settings};
    }
    case VoiceProviderID::kokoro: return checked(KokoroVoiceSettings{numberMember(json, "speed").value_or(1.0)});
    case VoiceProviderID::qwen: return checked(QwenVoiceSettings{numberMember(json, "temperature").value_or(0.9)});
    }
    return std::nullopt;
}

JSValue VoiceSettings::soundJSON() const {
    JSObject object;
    if (const auto* eleven = std::get_if<ElevenLabsVoiceSettings>(&value)) {
        object.set("modelId", JSValue(eleven->modelId));
        object.set("stability", JSValue(eleven->stability));
        object.set("similarity", JSValue(eleven->similarity));
        object.set("style", JSValue(eleven->style));
        object.set("speed", JSValue(eleven->speed));
        object.set("speakerBoost", JSValue(eleven->speakerBoost));
    } else if (const auto* openAI = std::get_if<OpenAIVoiceSettings>(&value)) {
        object.set("model", JSValue(openAI->model));
        object.set("instructions", openAI->instructions ? JSValue(*openAI->instructions) : JSValue());
        object.set("speed", optionalNumber(openAI->speed));
    } else if (const auto* gemini = std::get_if<GeminiVoiceSettings>(&value)) {
        object.set("model", JSValue(gemini->model));
        object.set("style", gemini->style ? JSValue(*gemini->style) : JSValue());
    } else if (const auto* soniox = std::get_if<SonioxVoiceSettings>(&value)) {
        object.set("model", JSValue(soniox->model));
        object.set("speed", JSValue(soniox->speed));
    } else if (const auto* system = std::get_if<SystemVoiceSettings>(&value)) {
        object.set("rate", system->rate ? JSValue(static_cast<double>(*system->rate)) : JSValue());
    } else if (const auto* kokoro = std::get_if<KokoroVoiceSettings>(&value)) {
        object.set("speed", JSValue(kokoro->speed));
    } else if (const auto* qwen = std::get_if<QwenVoiceSettings>(&value)) {
        object.set("temperature", JSValue(qwen->temperature));
    }
    return object;
}

std::string VoiceSettings::soundKey() const {
    JSValue json = soundJSON();
    JSObject& object = *json.objectValue();
    object.set("provider", JSValue(toString(provider())));
    if (const auto* eleven = std::get_if<ElevenLabsVoiceSettings>(&value); eleven && eleven->modelId.starts_with("eleven_v4"))
        for (const char* key : {"style", "speed", "speakerBoost"})
            object.remove(key);
    return Fingerprint::fingerprint(json);
}

SynthesizedSpeech UnavailableLocalProvider::synthesize(const SynthesisRequest&, std::stop_token) const {
    throw VudodUroError::invalidRequest(displayName(id_) + " voices are made by the app's studio engine.");
}

LocalProviderRegistry& LocalProviderRegistry::shared() {
    static LocalProviderRegistry registry;
    return registry;
}

void LocalProviderRegistry::registerFactory(Factory factory) {
    const std::lock_guard guard(lock_);
    factory_ = std::move(factory);
}

std::shared_ptr<const VoiceProvider> LocalProviderRegistry::provider(VoiceProviderID id) const {
    Factory factory;
    {
        const std::lock_guard guard(lock_);
        factory = factory_;
    }
    return factory ? factory(id) : nullptr;
}

VoiceProviderID VoiceSettings::provider() const { return static_cast<VoiceProviderID>(value.index()); }

} // namespace VudodUro
