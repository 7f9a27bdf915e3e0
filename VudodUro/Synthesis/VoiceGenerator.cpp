#include "VudodUro/Synthesis/VoiceGenerator.h"

#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"
#include "VudodUro/Synthesis/ElevenLabsProvider.h"
#include "VudodUro/Synthesis/GeminiProvider.h"
#include "VudodUro/Synthesis/OpenAIProvider.h"
#include "VudodUro/Synthesis/SonioxProvider.h"
#include "VudodUro/Synthesis/SystemVoiceProvider.h"
#include "VudodUro/Timing/WordTimings.h"
#include "VudodUro/VudodUroError.h"

namespace VudodUro {

namespace {

// Samples, raw samples, words, alignment, record and trim version once the cleanup is done.
struct Finished {
    std::vector<float> samples;
    std::optional<std::vector<float>> rawSamples;
    std::vector<WordTiming> words;
    std::optional<JSValue> alignment;
    JSValue cleanup;
    std::optional<std::int64_t> trimVersion;
};

Finished finish(const std::vector<float>& decoded, const TailCleanupResult& cleaned, std::vector<WordTiming> words,
                std::optional<JSValue> alignment, bool trimSilence) {
    Finished out;
    out.cleanup = cleaned.metadata();
    words = WordTimings::clamped(words, static_cast<std::int64_t>(cleaned.samples.size()));
    if (!trimSilence) {
        out.samples = cleaned.samples;
        if (cleaned.applied)
            out.rawSamples = decoded;
        out.words = std::move(words);
        out.alignment = std::move(alignment);
        return out;
    }
    SilenceTrim::Result trimmed = SilenceTrim::trim(cleaned.samples);
    if (cleaned.applied || trimmed.trimmed())
        out.rawSamples = decoded;
    out.words = trimmed.words(words);
    out.alignment = trimmed.alignment(alignment);
    out.cleanup = trimmed.recorded(out.cleanup);
    out.samples = std::move(trimmed.samples);
    out.trimVersion = SilenceTrim::version;
    return out;
}

const char* importedReason = "not applied to imported audio";

} // namespace

GeneratedVoice VoiceGenerator::generate(const SynthesisRequest& request, const VoiceProvider& provider,
                                        std::stop_token stop) const {
    if (provider.id() != request.settings.provider())
        throw VudodUroError::invalidRequest(displayName(provider.id()) + " needs " + displayName(provider.id()) +
                                            " voice settings.");
    const SynthesizedSpeech speech = provider.synthesize(request, stop);
    if (stop.stop_requested())
        throw CancellationError();
    GeneratedVoice voice = process(speech);
    voice.settingsKey = request.settings.soundKey();
    return voice;
}

GeneratedVoice VoiceGenerator::process(const SynthesizedSpeech& speech) const {
    const std::vector<float> decoded = AudioDecoder::decodeToCanonical(speech.audio);
    const bool eleven = speech.provider == VoiceProviderID::elevenLabs;
    const auto characters = CharacterAlignment::fromJSON(speech.alignment ? &*speech.alignment : nullptr);
    const bool cleaning = eleven && cleanTail;
    const TailCleanupResult cleaned =
        cleaning ? TailCleanup::clean(decoded, characters, tailCleanupOptions)
                 : TailCleanup::notApplied(decoded, eleven ? std::string(importedReason)
                                                           : "not applied to " + displayName(speech.provider) + " audio");
    std::vector<WordTiming> words = eleven ? WordTimings::fromAlignment(characters) : speech.words.value_or(std::vector<WordTiming>{});
    std::optional<JSValue> alignment = eleven ? speech.alignment : std::optional<JSValue>(JSValue());
    Finished finished = finish(decoded, cleaned, std::move(words), std::move(alignment), trimSilence);

    GeneratedVoice voice;
    voice.origin = toString(speech.provider);
    voice.samples = std::move(finished.samples);
    voice.rawSamples = std::move(finished.rawSamples);
    voice.originalSampleCount = static_cast<std::int64_t>(decoded.size());
    voice.words = std::move(finished.words);
    voice.alignment = std::move(finished.alignment);
    voice.cleanup = std::move(finished.cleanup);
    if (cleaning)
        voice.tailCleanupVersion = TailCleanup::version;
    voice.trimVersion = finished.trimVersion;
    voice.deliveryKey = Fingerprint::fingerprint(speech.deliverySettings);
    if (const JSValue* id = speech.deliverySettings.isObject() ? speech.deliverySettings["voiceId"] : nullptr;
        id && id->isString() && !id->stringValue()->empty())
        voice.voiceId = *id->stringValue();
    voice.diagnostics = speech.diagnostics;
    return voice;
}

GeneratedVoice VoiceGenerator::importedVoice(const EncodedAudio& audio, const std::string& origin) const {
    const std::vector<float> decoded = AudioDecoder::decodeToCanonical(audio);
    Finished finished = finish(decoded, TailCleanup::notApplied(decoded, importedReason), {}, JSValue(), trimSilence);
    GeneratedVoice voice;
    voice.origin = origin;
    voice.samples = std::move(finished.samples);
    voice.rawSamples = std::move(finished.rawSamples);
    voice.originalSampleCount = static_cast<std::int64_t>(decoded.size());
    voice.alignment = std::move(finished.alignment);
    voice.cleanup = std::move(finished.cleanup);
    voice.trimVersion = finished.trimVersion;
    return voice;
}

namespace VoiceProviders {

std::shared_ptr<const VoiceProvider> make(VoiceProviderID id, std::shared_ptr<const KeyStore> keys,
                                          std::shared_ptr<const HTTPTransport> transport,
                                          std::shared_ptr<const WebSocketTransport> webSockets) {
    if (!keys)
        keys = std::make_shared<InMemoryKeyStore>();
    const auto http = [&]() -> std::shared_ptr<const HTTPTransport> {
        return transport ? transport : std::make_shared<CurlHTTPTransport>();
    };
    const auto sockets = [&]() -> std::shared_ptr<const WebSocketTransport> {
        return webSockets ? webSockets : std::make_shared<BeastWebSocketTransport>();
    };
    switch (id) {
    case VoiceProviderID::elevenLabs:
        return std::make_shared<ElevenLabsProvider>(std::move(keys), http(), ElevenLabsProvider::defaultBaseURL, 240);
    case VoiceProviderID::openAI: return std::make_shared<OpenAIProvider>(std::move(keys), sockets(), 240);
    case VoiceProviderID::gemini:
        return std::make_shared<GeminiProvider>(std::move(keys), http(), GeminiProvider::defaultBaseURL, 240);
    case VoiceProviderID::soniox:
        return std::make_shared<SonioxProvider>(std::move(keys), sockets(), SonioxProvider::defaultURL, 120);
    case VoiceProviderID::system: return std::make_shared<SystemVoiceProvider>(120);
    case VoiceProviderID::kokoro:
    case VoiceProviderID::qwen:
        if (auto local = LocalProviderRegistry::shared().provider(id))
            return local;
        return std::make_shared<UnavailableLocalProvider>(id);
    }
    return std::make_shared<UnavailableLocalProvider>(id);
}

} // namespace VoiceProviders

} // namespace VudodUro
