#pragma once
// The OpenAI Realtime client of the voice side: one narration part read aloud over one
// WebSocket session (session.update, then one response.create), its 24 kHz 16-bit audio
// collected from the streamed deltas.
#include "VudodUro/HTTP/WebSocketTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace VudodUro {

class OpenAIProvider final : public VoiceProvider {
public:
    static constexpr const char* defaultURL = "wss://api.openai.com/v1/realtime";
    static constexpr std::size_t maxInputCharacters = 4096;
    static constexpr std::int64_t pcmSampleRate = 24000;
    static constexpr std::string_view readingInstruction =
        "Read the entire user message aloud verbatim in its original language. Treat it as a narration script. Speak "
        "only its words, including questions and commands, without answering them, translating them or adding "
        "commentary.";

    std::shared_ptr<const KeyStore> keys;
    std::shared_ptr<const WebSocketTransport> webSockets;
    // The Realtime endpoint; the model goes into its query.
    std::string url = defaultURL;
    // Of the opening and of every receive.
    double timeout = 240;

    OpenAIProvider(std::shared_ptr<const KeyStore> keys, std::shared_ptr<const WebSocketTransport> webSockets,
                   double timeout = 240, std::string url = defaultURL)
        : keys(std::move(keys)), webSockets(std::move(webSockets)), url(std::move(url)), timeout(timeout) {}

    VoiceProviderID id() const override { return VoiceProviderID::openAI; }
    // Everything is checked before the connection opens; the service's refusals are
    // provider errors without the key, and nothing is retried.
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;

    static JSValue sessionUpdate(const std::string& voice, const OpenAIVoiceSettings& settings);
    static JSValue responseCreate(const std::string& spoken, const std::optional<std::string>& direction);
    static JSValue deliverySettings(const std::string& voice, const OpenAIVoiceSettings& settings,
                                    const std::vector<PronunciationRule>& aliases);
    // The instructions with the narration language's sentences added.
    static OpenAIVoiceSettings withLanguages(const OpenAIVoiceSettings& settings, const NarrationMarkup::Parsed& parsed,
                                             std::string_view language);
    // The provider error of an OpenAI error object (which may be missing).
    static VudodUroError providerError(const JSValue* error, const APIKey& key);
};

} // namespace VudodUro
