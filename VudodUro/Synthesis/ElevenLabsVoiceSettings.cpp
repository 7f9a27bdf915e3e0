#include "VudodUro/Synthesis/ElevenLabsVoiceSettings.h"

#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <cmath>

namespace VudodUro {

const std::vector<std::string>& ElevenLabsVoiceSettings::models() {
    static const std::vector<std::string> list = {"eleven_multilingual_v2", "eleven_v4", "eleven_flash_v2_5",
                                                  "eleven_turbo_v2_5"};
    return list;
}

const std::vector<std::string>& ElevenLabsVoiceSettings::outputFormats() {
    static const std::vector<std::string> list = {
        "mp3_22050_32", "mp3_24000_48", "mp3_44100_32", "mp3_44100_64", "mp3_44100_96", "mp3_44100_128", "mp3_44100_192",
        "pcm_16000",    "pcm_22050",    "pcm_24000",    "pcm_32000",    "pcm_44100",    "pcm_48000",     "wav_16000",
        "wav_22050",    "wav_24000",    "wav_32000",    "wav_44100",    "wav_48000"};
    return list;
}

ElevenLabsVoiceSettings ElevenLabsVoiceSettings::fromJSON(const JSValue* json) {
    ElevenLabsVoiceSettings settings;
    if (json && json->isObject()) {
        if (const JSValue* model = (*json)["modelId"]) {
            if (!model->isString())
                throw VudodUroError::invalidRequest("Choose an available ElevenLabs model.");
            settings.modelId = *model->stringValue();
        }
        if (const JSValue* boost = (*json)["speakerBoost"]) {
            if (!boost->isBool())
                throw VudodUroError::invalidRequest("Invalid speaker boost setting.");
            settings.speakerBoost = *boost->boolValue();
        }
        for (auto [key, field] : {std::pair{"stability", &settings.stability}, std::pair{"similarity", &settings.similarity},
                                  std::pair{"style", &settings.style}, std::pair{"speed", &settings.speed}}) {
            if (const JSValue* value = (*json)[key]) {
                if (!value->isNumber())
                    throw VudodUroError::invalidRequest(std::string("Invalid ElevenLabs ") + key + ".");
                *field = *value->numberValue();
            }
        }
    }
    settings.outputFormat = "mp3_44100_128";
    settings.validate();
    return settings;
}

void ElevenLabsVoiceSettings::validate() const {
    const auto& known = models();
    if (std::find(known.begin(), known.end(), modelId) == known.end())
        throw VudodUroError::invalidRequest("Choose an available ElevenLabs model.");
    for (const auto& [name, value, lowest, highest] :
         {std::tuple{"stability", stability, 0.0, 1.0}, std::tuple{"similarity", similarity, 0.0, 1.0},
          std::tuple{"style", style, 0.0, 1.0}, std::tuple{"speed", speed, 0.7, 1.2}})
        if (!std::isfinite(value) || value < lowest || value > highest)
            throw VudodUroError::invalidRequest(std::string("Invalid ElevenLabs ") + name + ".");
    const auto& formats = outputFormats();
    if (std::find(formats.begin(), formats.end(), outputFormat) == formats.end())
        throw VudodUroError::invalidRequest("Unsupported ElevenLabs output format " + outputFormat + ".");
}

bool ElevenLabsVoiceSettings::modelUsesStyleAndSpeed() const { return !modelId.starts_with("eleven_v4"); }

JSValue ElevenLabsVoiceSettings::voiceSettingsJSON() const {
    JSObject object;
    object.set("stability", JSValue(stability));
    object.set("similarity_boost", JSValue(similarity));
    if (modelUsesStyleAndSpeed()) {
        object.set("style", JSValue(style));
        object.set("speed", JSValue(speed));
        object.set("use_speaker_boost", JSValue(speakerBoost));
    }
    return object;
}

} // namespace VudodUro
