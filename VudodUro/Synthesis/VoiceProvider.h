#pragma once
// How the voice side asks a speech provider for one narration part and what comes back:
// the providers, their settings, the request, the result and the interface every provider
// client implements.
#include "VudodUro/Audio/EncodedAudio.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Synthesis/ElevenLabsVoiceSettings.h"
#include "VudodUro/Synthesis/Pronunciation.h"
#include "VudodUro/Timing/WordTimings.h"
#include "VudodUro/VudodUroError.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace VudodUro {

enum class VoiceProviderID { elevenLabs, openAI, gemini, soniox, system, kokoro, qwen };

// "elevenlabs", "openai", "gemini", "soniox", "system", "kokoro", "qwen".
std::string toString(VoiceProviderID id);
std::optional<VoiceProviderID> parseVoiceProviderID(std::string_view raw);
// "ElevenLabs", "OpenAI", "Gemini", "Soniox", "Mac voice", "Kokoro", "Qwen".
std::string displayName(VoiceProviderID id);

struct KokoroVoiceSettings {
    double speed = 1.0;
    bool operator==(const KokoroVoiceSettings&) const = default;
};

struct QwenVoiceSettings {
    double temperature = 0.9;
    bool operator==(const QwenVoiceSettings&) const = default;
};

// One provider's settings.
struct VoiceSettings {
    std::variant<ElevenLabsVoiceSettings, KokoroVoiceSettings, QwenVoiceSettings> value;
    VoiceProviderID provider() const;
    bool operator==(const VoiceSettings&) const = default;
};

struct SynthesisRequest {
    // Possibly with language marks.
    std::string text;
    std::string voiceId;
    VoiceSettings settings;
    std::optional<std::string> previousText;
    std::optional<std::string> nextText;
    std::vector<std::string> previousRequestIds;
    std::vector<std::string> nextRequestIds;
    PronunciationOptions pronunciation;
    std::string language;
};

struct SynthesisDiagnostics {
    // The provider's request identifier.
    std::optional<std::string> requestId;
    std::optional<double> reportedCredits;
    std::int64_t characters = 0;
    std::optional<std::string> model;
    bool operator==(const SynthesisDiagnostics&) const = default;
};

struct SynthesizedSpeech {
    VoiceProviderID provider = VoiceProviderID::elevenLabs;
    EncodedAudio audio;
    std::optional<JSValue> alignment;
    std::optional<std::vector<WordTiming>> words;
    // What was asked of the provider.
    JSValue deliverySettings;
    SynthesisDiagnostics diagnostics;
};

class VoiceProvider {
public:
    virtual ~VoiceProvider() = default;
    virtual VoiceProviderID id() const = 0;
    // Blocks until the provider answers; a stop request ends it with CancellationError.
    virtual SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const = 0;

protected:
    // The request's settings when they are of type S (this provider's); otherwise throws
    // invalidRequest "<provider> needs <provider> voice settings, not <other> settings.".
    template <class S>
    const S& settings(const SynthesisRequest& request) const {
        if (const auto* own = std::get_if<S>(&request.settings.value))
            return *own;
        throw VudodUroError::invalidRequest(displayName(id()) + " needs " + displayName(id()) + " voice settings, not " +
                                            displayName(request.settings.provider()) + " settings.");
    }
};

} // namespace VudodUro
