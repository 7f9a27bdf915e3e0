#pragma once
// The narration voice of a tutorial and the settings it is generated with (named after
// the settings of ElevenLabs voices), how far a generation looks at neighbouring
// narration, pronunciation dictionaries, and the tutorial's own voice choice.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

// A narration voice choice: the provider's id ("elevenlabs", "openai", "gemini",
// "soniox", "system", "kokoro" or "qwen"; any text is kept), the provider's voice id
// (empty when none is given) and the voice's name as shown. The project and collection
// levels, clip drafts and the review models keep their voice choice in the same form.
struct TutorialVoice {
    std::string provider;
    std::string voice;
    std::optional<std::string> name;

    static TutorialVoice fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const TutorialVoice&) const = default;
};

struct TutorialVoiceHash {
    std::size_t operator()(const TutorialVoice& voice) const noexcept;
};

// A pronunciation dictionary sent with every generation.
struct PronunciationDictionary {
    std::string id;
    std::optional<std::string> versionId;
    std::optional<std::string> name;

    static PronunciationDictionary fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const PronunciationDictionary&) const = default;
};

struct VoiceSettings {
    // A provider's voice id; the narration context replaces it with the voice in use, so
    // it enters no voice key.
    std::optional<std::string> voiceId;
    // The tutorial's own voice; absent in older tutorials, which use the voice chosen for
    // new tutorials.
    std::optional<TutorialVoice> choice;
    std::string modelId = "eleven_multilingual_v2";
    double speed = 1.0;
    double stability = 0.8;
    double similarity = 0.75;
    double style = 0;
    bool speakerBoost = true;
    // "off", "scene" or "tutorial": how far a generation uses the neighbouring narration.
    std::string continuity = "scene";
    std::optional<std::vector<PronunciationDictionary>> pronunciationDictionaries;

    // Every key from modelId to continuity is required in a document: the defaults above
    // are for records made in memory.
    static VoiceSettings fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const VoiceSettings&) const = default;
};

} // namespace DodedaZid
