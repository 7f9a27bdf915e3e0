#pragma once
// The person's ElevenLabs voice settings: read from JSON with defaults, checked against
// the models and output formats the client supports, and written as the service's
// "voice_settings" object.
#include "VudodUro/JSON/JSValue.h"

#include <string>
#include <vector>

namespace VudodUro {

struct ElevenLabsVoiceSettings {
    std::string modelId = "eleven_multilingual_v2";
    double stability = 0.8;
    double similarity = 0.75;
    double style = 0;
    double speed = 1.0;
    bool speakerBoost = true;
    std::string outputFormat = "mp3_44100_128";

    static const std::vector<std::string>& models();
    static const std::vector<std::string>& outputFormats();

    // The defaults overridden by the members of an object; the output format is always
    // "mp3_44100_128". Throws invalidRequest for a member of the wrong type and for
    // settings validate() refuses.
    static ElevenLabsVoiceSettings fromJSON(const JSValue* json);
    // Throws invalidRequest "Choose an available ElevenLabs model.", "Invalid ElevenLabs
    // <name>." or "Unsupported ElevenLabs output format <format>.".
    void validate() const;
    // False for the "eleven_v4" models, which take no style, speed or speaker boost.
    bool modelUsesStyleAndSpeed() const;
    JSValue voiceSettingsJSON() const;

    bool operator==(const ElevenLabsVoiceSettings&) const = default;
};

} // namespace VudodUro
