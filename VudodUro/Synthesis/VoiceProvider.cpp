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

namespace {

// The number under key when it is one, else the fallback; none when outside [low, high].
std::optional<double> rangedNumber(const JSValue& json, const char* key, double fallback, double low, double high) {
    const JSValue* member = json.isObject() ? json[key] : nullptr;
    const double value = member && member->isNumber() ? *member->numberValue() : fallback;
    if (!std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<VoiceSettings> VoiceSettings::fromSoundJSON(VoiceProviderID provider, const JSValue& json) {
    switch (provider) {
    case VoiceProviderID::elevenLabs:
        try {
            return VoiceSettings{ElevenLabsVoiceSettings::fromJSON(json.isObject() ? &json : nullptr)};
        } catch (const VudodUroError&) {
            return std::nullopt;
        }
    case VoiceProviderID::kokoro:
        if (const auto speed = rangedNumber(json, "speed", 1.0, 0.5, 2.0))
            return VoiceSettings{KokoroVoiceSettings{*speed}};
        return std::nullopt;
    case VoiceProviderID::qwen:
        if (const auto temperature = rangedNumber(json, "temperature", 0.9, 0.1, 1.5))
            return VoiceSettings{QwenVoiceSettings{*temperature}};
        return std::nullopt;
    default:
        return std::nullopt;
    }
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

VoiceProviderID VoiceSettings::provider() const {
    switch (value.index()) {
    case 0: return VoiceProviderID::elevenLabs;
    case 1: return VoiceProviderID::kokoro;
    default: return VoiceProviderID::qwen;
    }
}

} // namespace VudodUro
