#pragma once
// The person's settings for the OpenAI, Gemini and Soniox voices and for the system
// voice: their defaults, checks and the carried-forward OpenAI speech models.
#include <optional>
#include <string>
#include <string_view>

namespace VudodUro {

struct OpenAIVoiceSettings {
    static constexpr std::string_view defaultModel = "gpt-realtime-2.1-mini";

    std::string model = std::string(defaultModel);
    std::optional<std::string> instructions;
    // 0.25 to 1.5 when present.
    std::optional<double> speed;

    // Settings with the older speech models carried forward: such a model becomes the
    // default one, and a speed from 1.5 to 4 becomes 1.5.
    static OpenAIVoiceSettings make(std::string model, std::optional<std::string> instructions, std::optional<double> speed);
    // Throws invalidRequest "Choose an OpenAI speech model." or "OpenAI speech speed must
    // be between 0.25 and 1.5.".
    void validate() const;
    bool operator==(const OpenAIVoiceSettings&) const = default;
};

struct GeminiVoiceSettings {
    static constexpr std::string_view defaultModel = "gemini-3.8-flash-tts";

    std::string model = std::string(defaultModel);
    // How the voice should speak, in the person's words.
    std::optional<std::string> style;
    // Sent as the request's "store" member.
    bool store = false;
    bool operator==(const GeminiVoiceSettings&) const = default;
};

struct SonioxVoiceSettings {
    static constexpr std::string_view defaultModel = "tts-rt-v2";

    std::string model = std::string(defaultModel);
    // 0.7 to 1.3.
    double speed = 1.0;

    // Throws invalidRequest "Choose a Soniox speech model." or "Soniox speech speed must be
    // between 0.7 and 1.3.".
    void validate() const;
    bool operator==(const SonioxVoiceSettings&) const = default;
};

struct SystemVoiceSettings {
    // The voice's language tag.
    std::string language = "en-US";
    // 0 to 1, 0.5 being the voice's usual pace; none keeps it.
    std::optional<float> rate;
    // 0.5 to 2, 1 being the voice's own pitch.
    float pitchMultiplier = 1.0f;
    // 0 to 1.
    float volume = 1.0f;
    bool operator==(const SystemVoiceSettings&) const = default;
};

} // namespace VudodUro
