#pragma once
// The Gemini client of the voice side: one narration part sent to the Gemini interactions
// service as one request, the spoken audio (WAV or 16-bit PCM) taken from its answer.
#include "VudodUro/Audio/EncodedAudio.h"
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace VudodUro {

class GeminiProvider final : public VoiceProvider {
public:
    static constexpr const char* defaultBaseURL = "https://generativelanguage.googleapis.com/";

    std::shared_ptr<const KeyStore> keys;
    std::shared_ptr<const HTTPTransport> transport;
    // The request path is appended to its path.
    std::string baseURL = defaultBaseURL;
    double timeout = 240;

    GeminiProvider(std::shared_ptr<const KeyStore> keys, std::shared_ptr<const HTTPTransport> transport,
                   std::string baseURL = defaultBaseURL, double timeout = 240)
        : keys(std::move(keys)), transport(std::move(transport)), baseURL(std::move(baseURL)), timeout(timeout) {}

    VoiceProviderID id() const override { return VoiceProviderID::gemini; }
    // Sends once; a refusal is a provider error without the key.
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;
    // Throws invalidRequest "Choose a Gemini voice (for example Kore or Puck).", "Choose a
    // Gemini speech model." or "Choose an included narration item with text.".
    HTTPRequest makeRequest(const SynthesisRequest& request, const GeminiVoiceSettings& settings, const APIKey& key) const;
    // The style with the narration language's sentences added.
    static GeminiVoiceSettings withLanguages(const GeminiVoiceSettings& settings, const NarrationMarkup::Parsed& parsed,
                                             std::string_view language);
    static JSValue body(const std::string& text, const std::string& voice, const GeminiVoiceSettings& settings);
    static JSValue deliverySettings(const std::string& voice, const GeminiVoiceSettings& settings,
                                    const std::vector<PronunciationRule>& aliases);
    // The last audio output of the answer. Throws invalidResponse "Gemini returned a
    // response that is not JSON.", "Gemini completed without audio." or "Gemini returned
    // audio in an unsupported format (<type>).", and the WAV reader's errors.
    static EncodedAudio parseAudio(const HTTPResponse& response);
};

} // namespace VudodUro
