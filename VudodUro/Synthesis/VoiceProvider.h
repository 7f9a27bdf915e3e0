#pragma once
// How the voice side asks a speech provider for one narration part and what comes back:
// the providers, their settings, the request, the result and the interface every provider
// client implements.
#include "VudodUro/Audio/EncodedAudio.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyProvider.h"
#include "VudodUro/Synthesis/ElevenLabsVoiceSettings.h"
#include "VudodUro/Synthesis/LocalVoiceModel.h"
#include "VudodUro/Synthesis/SpeechVoiceSettings.h"
#include "VudodUro/Synthesis/Pronunciation.h"
#include "VudodUro/Timing/WordTimings.h"
#include "VudodUro/VudodUroError.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
// "ElevenLabs", "OpenAI", "Gemini", "Soniox", "System voice", "Kokoro", "Qwen".
std::string displayName(VoiceProviderID id);
// Every provider, in the order above.
inline constexpr std::array<VoiceProviderID, 7> offeredProviders = {
    VoiceProviderID::elevenLabs, VoiceProviderID::openAI, VoiceProviderID::gemini, VoiceProviderID::soniox,
    VoiceProviderID::system,     VoiceProviderID::kokoro, VoiceProviderID::qwen};
inline constexpr bool isOffered(VoiceProviderID) { return true; }
// ElevenLabs, Soniox, the system voice and Kokoro time each word.
bool givesWordTiming(VoiceProviderID id);
// The service whose API key the provider uses; none for the system voice, Kokoro and Qwen.
std::optional<KeyProvider> keyProvider(VoiceProviderID id);
// The on-device model the provider needs: Kokoro's for kokoro, the Qwen base model for
// qwen; none for the others.
const LocalVoiceModel* localModel(VoiceProviderID id);

struct KokoroVoiceSettings {
    double speed = 1.0;
    // Throws invalidRequest "Kokoro's speed must be between 0.5 and 2.".
    void validate() const;
    bool operator==(const KokoroVoiceSettings&) const = default;
};

struct QwenVoiceSettings {
    double temperature = 0.9;
    // Throws invalidRequest "Qwen's temperature must be between 0.1 and 1.5.".
    void validate() const;
    bool operator==(const QwenVoiceSettings&) const = default;
};

// One provider's settings.
struct VoiceSettings {
    // One alternative per provider, in the order of VoiceProviderID.
    std::variant<ElevenLabsVoiceSettings, OpenAIVoiceSettings, GeminiVoiceSettings, SonioxVoiceSettings,
                 SystemVoiceSettings, KokoroVoiceSettings, QwenVoiceSettings>
        value;
    VoiceProviderID provider() const;

    // A provider's settings read from their JSON object: the provider's defaults when it
    // is not an object; none when the values are refused. Except for ElevenLabs, a member
    // of the wrong type counts as absent. Older OpenAI speech models are carried forward.
    static std::optional<VoiceSettings> fromSoundJSON(VoiceProviderID provider, const JSValue& json);
    // The settings as one JSON object, as the application stores them; absent optional
    // values are null members. The ElevenLabs output format, Gemini's store and the system
    // voice's language, pitch and volume are not written.
    JSValue soundJSON() const;
    // The fingerprint (64 hex digits) that tells takes made with other settings: the
    // object with "provider" set, without style, speed and speaker boost for the
    // "eleven_v4" models, which take none of them.
    std::string soundKey() const;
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

// Stands for an on-device provider when no host of on-device voices registered one: its
// synthesis fails with "<provider> voices are made by the app's studio engine.".
class UnavailableLocalProvider final : public VoiceProvider {
public:
    explicit UnavailableLocalProvider(VoiceProviderID id) : id_(id) {}
    VoiceProviderID id() const override { return id_; }
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;

private:
    VoiceProviderID id_;
};

// Where a host that makes on-device voices (Kokoro, Qwen) plugs in its providers.
class LocalProviderRegistry {
public:
    using Factory = std::function<std::shared_ptr<const VoiceProvider>(VoiceProviderID)>;
    static LocalProviderRegistry& shared();

    // Installs the factory, replacing an earlier one; an empty function removes it.
    void registerFactory(Factory factory);
    // The factory's provider for the id; none without a factory or when it gives none.
    // The factory runs outside the registry's lock.
    std::shared_ptr<const VoiceProvider> provider(VoiceProviderID id) const;

private:
    mutable std::mutex lock_;
    Factory factory_;
};

} // namespace VudodUro
