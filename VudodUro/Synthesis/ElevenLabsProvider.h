#pragma once
// The ElevenLabs client of the voice side: one narration part spoken through the service's
// speech operation with timestamps (audio, character alignment, credits and request id),
// and the voices the person's account can use, read page by page.
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro {

class ElevenLabsProvider : public VoiceProvider {
public:
    static constexpr const char* defaultBaseURL = "https://api.elevenlabs.io";

    struct Result {
        Bytes audio;
        std::optional<JSValue> alignment;
        std::optional<double> reportedCredits;
        std::optional<std::string> requestId;
    };
    struct Voice {
        std::string id;
        // The id when the service gives no name.
        std::string name;
        std::optional<std::string> detail;
        // An https address of a sample of the voice.
        std::optional<std::string> previewURL;

        bool operator==(const Voice&) const = default;
    };

    std::shared_ptr<const KeyStore> keys;
    std::shared_ptr<const HTTPTransport> transport;
    // The service's address; operation paths are appended to its path (the speech
    // operation replaces it).
    std::string baseURL = defaultBaseURL;
    // Of the speech request.
    double timeout = 240;

    ElevenLabsProvider(std::shared_ptr<const KeyStore> keys, std::shared_ptr<const HTTPTransport> transport,
                       std::string baseURL = defaultBaseURL, double timeout = 240)
        : keys(std::move(keys)), transport(std::move(transport)), baseURL(std::move(baseURL)), timeout(timeout) {}

    VoiceProviderID id() const override { return VoiceProviderID::elevenLabs; }
    // Sends the request once with the stored key. A refusal is a provider error with the
    // service's text (or the explanation of a key, permission or budget refusal), the key
    // never in it.
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;
    // The speech request, checked: throws invalidRequest "Choose an ElevenLabs voice ID.",
    // "Choose an included narration item with text." and the settings' refusals.
    HTTPRequest makeRequest(const SynthesisRequest& request, const ElevenLabsVoiceSettings& settings, const APIKey& key) const;
    static JSValue speechBody(const std::string& text, const ElevenLabsVoiceSettings& settings,
                              const std::vector<PronunciationDictionaryLocator>& dictionaries,
                              const std::optional<std::string>& previousText, const std::optional<std::string>& nextText,
                              const std::vector<std::string>& previousRequestIds, const std::vector<std::string>& nextRequestIds);
    // At most the first three.
    static std::vector<JSValue> pronunciationLocators(const std::vector<PronunciationDictionaryLocator>& dictionaries);
    static JSValue deliverySettings(const std::string& voiceId, const ElevenLabsVoiceSettings& settings,
                                    const std::vector<PronunciationDictionaryLocator>& dictionaries);
    // A successful answer. Throws invalidResponse "ElevenLabs returned a response that is
    // not JSON." and "Provider returned invalid or oversized audio.".
    static Result parse(const HTTPResponse& response);

    // Up to maximumPages pages (at least one) of 100 voices, in the service's order. A
    // refused page fails the whole listing; an unreadable page ends it.
    std::vector<Voice> listVoices(int maximumPages, std::stop_token stop = {}) const;

    // Uploads the glossary as a new pronunciation dictionary and returns its locator (with
    // the glossary's name). Throws invalidResponse "ElevenLabs did not return a dictionary
    // id. tutorial.json was not changed." when the answer names none.
    PronunciationDictionaryLocator createDictionary(const PronunciationGlossary& glossary, std::stop_token stop = {}) const;
    HTTPRequest addFromRulesRequest(const PronunciationGlossary& glossary, const APIKey& key) const;

    // The voice's description when it is short (at most 80 characters), else its labels.
    static std::optional<std::string> detail(const JSValue& voice);
    static std::optional<std::string> previewURL(const JSValue& voice);
};

} // namespace VudodUro
