#include "VudodUro/Synthesis/SpeechVoiceSettings.h"

#include "VudodUro/VudodUroError.h"

#include <array>
#include <cmath>

namespace VudodUro {

OpenAIVoiceSettings OpenAIVoiceSettings::make(std::string model, std::optional<std::string> instructions,
                                              std::optional<double> speed) {
    static constexpr std::array<std::string_view, 7> olderModels = {
        "gpt-4o-mini-tts", "gpt-4o-mini-tts-2025-03-20", "gpt-4o-mini-tts-2025-12-15", "tts-1", "tts-1-hd",
        "tts-1-1106",      "tts-1-hd-1106"};
    for (const auto older : olderModels)
        if (model == older) {
            model = std::string(defaultModel);
            if (speed && *speed >= 1.5 && *speed <= 4.0)
                speed = 1.5;
            break;
        }
    return {std::move(model), std::move(instructions), speed};
}

void OpenAIVoiceSettings::validate() const {
    if (model.empty())
        throw VudodUroError::invalidRequest("Choose an OpenAI speech model.");
    if (speed && !(std::isfinite(*speed) && *speed >= 0.25 && *speed <= 1.5))
        throw VudodUroError::invalidRequest("OpenAI speech speed must be between 0.25 and 1.5.");
}

void SonioxVoiceSettings::validate() const {
    if (model.empty())
        throw VudodUroError::invalidRequest("Choose a Soniox speech model.");
    if (!(std::isfinite(speed) && speed >= 0.7 && speed <= 1.3))
        throw VudodUroError::invalidRequest("Soniox speech speed must be between 0.7 and 1.3.");
}

} // namespace VudodUro
