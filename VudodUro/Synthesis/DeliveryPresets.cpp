#include "VudodUro/Synthesis/DeliveryPresets.h"

namespace VudodUro {

namespace VoicePresets {

namespace {

const char* slowerSummary = "A tenth slower, for dense steps that need a moment to follow.";

} // namespace

std::vector<VoicePreset> presets(VoiceProviderID provider) {
    switch (provider) {
    case VoiceProviderID::elevenLabs: {
        ElevenLabsVoiceSettings settings;
        settings.modelId = "eleven_v4";
        settings.stability = 0.6;
        return {{"natural", provider, "Eleven v4",
                 "Eleven v4, ElevenLabs' most natural model. Every ElevenLabs sentence is made with it.", true,
                 VoiceSettings{settings}}};
    }
    case VoiceProviderID::openAI:
        return {{"calm", provider, "Calm tutorial narrator",
                 "OpenAI Realtime with fixed direction for a calm, steady trainer's voice.", true,
                 VoiceSettings{OpenAIVoiceSettings::make(std::string(OpenAIVoiceSettings::defaultModel),
                                                         std::string(narratorDirection), 1.0)}}};
    case VoiceProviderID::gemini:
        return {{"calm", provider, "Calm tutorial narrator",
                 "Gemini speech with fixed direction for a calm, steady trainer's voice.", true,
                 VoiceSettings{GeminiVoiceSettings{std::string(GeminiVoiceSettings::defaultModel),
                                                   std::string(narratorDirection), false}}}};
    case VoiceProviderID::soniox:
        return {{"natural", provider, "Natural pace", "Soniox TTS v2 at the voice's own pace, with exact word timing.",
                 true, VoiceSettings{SonioxVoiceSettings{std::string(SonioxVoiceSettings::defaultModel), 1.0}}},
                {"slower", provider, "Slower", slowerSummary, false,
                 VoiceSettings{SonioxVoiceSettings{std::string(SonioxVoiceSettings::defaultModel), 0.9}}}};
    case VoiceProviderID::system:
        return {{"standard", provider, "Standard",
                 "The system voice at its normal pace. Free and made on this computer, with no key.", true,
                 VoiceSettings{SystemVoiceSettings{}}}};
    case VoiceProviderID::kokoro:
        return {{"natural", provider, "Natural pace",
                 "Kokoro at its own pace. Free and made on this computer, about twenty times faster than real time.",
                 true, VoiceSettings{KokoroVoiceSettings{1.0}}},
                {"slower", provider, "Slower", slowerSummary, false, VoiceSettings{KokoroVoiceSettings{0.9}}}};
    case VoiceProviderID::qwen:
        return {{"natural", provider, "Natural",
                 "Qwen3-TTS with its own settings. Free and made on this computer; each sentence takes about as "
                 "long to make as to hear.",
                 true, VoiceSettings{QwenVoiceSettings{0.9}}}};
    }
    return {};
}

std::optional<VoicePreset> recommended(VoiceProviderID provider) {
    auto list = presets(provider);
    if (list.empty())
        return std::nullopt;
    return std::move(list.front());
}

std::optional<VoicePreset> preset(std::string_view id, VoiceProviderID provider) {
    for (auto& entry : presets(provider))
        if (entry.id == id)
            return std::move(entry);
    return std::nullopt;
}

bool hasOneDelivery(VoiceProviderID provider) { return provider == VoiceProviderID::elevenLabs; }

std::optional<VoiceSettings> fixedSettings(VoiceProviderID provider) {
    if (!hasOneDelivery(provider))
        return std::nullopt;
    const auto first = recommended(provider);
    return first ? std::optional(first->settings) : std::nullopt;
}

} // namespace VoicePresets

NarrationDelivery NarrationDelivery::recommended(VoiceProviderID provider) {
    const auto first = VoicePresets::recommended(provider);
    return {provider, first ? first->id : std::string(VoicePresets::customID), std::nullopt};
}

std::optional<VoiceSettings> NarrationDelivery::settings() const {
    if (provider == VoiceProviderID::elevenLabs)
        return VoicePresets::fixedSettings(provider);
    if (isCustom() && custom)
        return custom;
    if (const auto chosen = VoicePresets::preset(preset, provider))
        return chosen->settings;
    if (const auto first = VoicePresets::recommended(provider))
        return first->settings;
    return std::nullopt;
}

std::string NarrationDelivery::name() const {
    if (provider == VoiceProviderID::elevenLabs) {
        const auto first = VoicePresets::recommended(provider);
        return first ? first->name : "Custom";
    }
    if (isCustom())
        return "Custom";
    if (const auto chosen = VoicePresets::preset(preset, provider))
        return chosen->name;
    return "Custom";
}

std::optional<NarrationDelivery> NarrationDeliverySetting::stored(VoiceProviderID provider) const {
    const auto all = defaults_.value(key);
    const JSValue* entry = all && all->isObject() ? (*all)[toString(provider)] : nullptr;
    const JSValue* preset = entry && entry->isObject() ? (*entry)["preset"] : nullptr;
    if (!preset || !preset->isString())
        return std::nullopt;
    NarrationDelivery delivery{provider, *preset->stringValue(), std::nullopt};
    if (const JSValue* custom = (*entry)["custom"]; custom && (custom->isObject() || custom->isArray()))
        delivery.custom = VoiceSettings::fromSoundJSON(provider, *custom);
    return delivery;
}

NarrationDelivery NarrationDeliverySetting::read(VoiceProviderID provider) const {
    return stored(provider).value_or(NarrationDelivery::recommended(provider));
}

void NarrationDeliverySetting::write(const NarrationDelivery& delivery) {
    defaults_.update([&](DodedaZid::JSONObject& values) {
        const JSValue* current = values[key];
        JSObject all = current && current->isObject() ? *current->objectValue() : JSObject();
        JSObject entry;
        entry.set("preset", JSValue(delivery.preset));
        if (delivery.custom)
            entry.set("custom", withoutNulls(delivery.custom->soundJSON()));
        all.set(toString(delivery.provider), JSValue(std::move(entry)));
        values.set(std::string(key), JSValue(std::move(all)));
    });
}

JSValue NarrationDeliverySetting::withoutNulls(const JSValue& value) {
    if (const JSObject* object = value.objectValue()) {
        JSObject out;
        for (const auto& name : object->keys())
            if (const JSValue* member = object->get(name); member && !member->isNull())
                out.set(name, withoutNulls(*member));
        return out;
    }
    if (const JSValue::Array* array = value.arrayValue()) {
        JSValue::Array out;
        for (const auto& element : *array)
            if (!element.isNull())
                out.push_back(withoutNulls(element));
        return JSValue(std::move(out));
    }
    return value;
}

} // namespace VudodUro
