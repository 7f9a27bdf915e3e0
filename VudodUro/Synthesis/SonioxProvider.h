#pragma once
// The Soniox client of the voice side: one narration part spoken over one WebSocket stream
// (a configuration, then the whole text), its 48 kHz 16-bit audio and per-character
// timestamps collected until the service ends the stream, and the words timed from them.
#include "VudodUro/HTTP/WebSocketTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/NarrationVoice.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro {

class SonioxProvider final : public VoiceProvider {
public:
    static constexpr const char* defaultURL = "wss://tts-rt.soniox.com/tts-websocket";
    static constexpr std::int64_t sampleRate = 48000;
    static constexpr std::size_t maxInputCharacters = 5000;

    // An error the service reported on the stream.
    struct StreamError : std::exception {
        std::int64_t status = 400;
        std::string type = "error";
        std::string message;
        StreamError(std::int64_t status, std::string type, std::string message)
            : status(status), type(std::move(type)), message(std::move(message)) {}
        const char* what() const noexcept override { return "The Soniox stream reported an error."; }
    };

    struct Stream {
        Bytes audio;
        std::vector<std::string> characters;
        std::vector<double> startTimes;
        std::vector<double> endTimes;
    };

    std::shared_ptr<const KeyStore> keys;
    std::shared_ptr<const WebSocketTransport> webSockets;
    std::string url = defaultURL;
    // Of the opening and of every receive.
    double timeout = 120;

    SonioxProvider(std::shared_ptr<const KeyStore> keys, std::shared_ptr<const WebSocketTransport> webSockets,
                   std::string url = defaultURL, double timeout = 120)
        : keys(std::move(keys)), webSockets(std::move(webSockets)), url(std::move(url)), timeout(timeout) {}

    // Adrian, Maya, … Meera: the service's 28 voices.
    static const std::vector<ListedVoice>& voices();

    VoiceProviderID id() const override { return VoiceProviderID::soniox; }
    // Checked before any connection; a model that gives no timestamps is asked once more
    // without them; a stream error is a provider error without the key.
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;
    // One stream on its own connection; StreamError passes through, other failures as
    // describe() makes them.
    Stream speak(const std::string& spoken, const std::string& voice, const SonioxVoiceSettings& settings,
                 const std::string& language, const APIKey& key, bool timestamps, std::stop_token stop = {}) const;

    static JSValue config(const std::string& voice, const SonioxVoiceSettings& settings, const std::string& language,
                          const std::string& streamId, bool timestamps);
    static JSValue textMessage(const std::string& text, const std::string& streamId);
    static JSValue deliverySettings(const std::string& voice, const SonioxVoiceSettings& settings, const std::string& language,
                                    const std::vector<PronunciationRule>& aliases);
    // Messages of this stream until "terminated"; messages of other streams are skipped.
    static Stream read(WebSocketConnection& connection, const std::string& streamId, std::stop_token stop = {});
    // The error to report for a failure of a stream (call inside a catch block).
    [[noreturn]] static void describeCurrent(const APIKey& key);
    // The provider error of a stream error.
    static VudodUroError providerError(const StreamError& error, const APIKey& key);
    // The words of the narration text, none when the timestamps do not fit the spoken text.
    static std::optional<std::vector<WordTiming>> words(const Stream& stream, const std::string& original,
                                                        const RewrittenText& rewritten);
};

} // namespace VudodUro
