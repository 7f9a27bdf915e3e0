#include "VudodUro/Synthesis/GeminiProvider.h"

#include "PlatformKit/Text/Base64.h"
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/NarrationLanguage.h"
#include "VudodUro/Synthesis/ProviderExchange.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"

namespace VudodUro {

namespace {

std::optional<std::string> textMember(const JSValue& object, const char* key) {
    const JSValue* found = object.isObject() ? object[key] : nullptr;
    return found && found->isString() ? std::optional<std::string>(*found->stringValue()) : std::nullopt;
}

// The rate parameter of a media type ("audio/L16;codec=pcm;rate=16000"), else 24000.
std::int64_t pcmRate(std::string_view mediaType) {
    std::size_t start = 0;
    while (start <= mediaType.size()) {
        std::size_t end = mediaType.find(';', start);
        if (end == std::string_view::npos)
            end = mediaType.size();
        std::string_view piece = mediaType.substr(start, end - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        if (piece.starts_with("rate=")) {
            const std::string_view digits = piece.substr(5);
            std::size_t at = digits.starts_with('-') || digits.starts_with('+') ? 1 : 0;
            if (at == digits.size() || digits.size() > 18)
                return 24000;
            for (std::size_t i = at; i < digits.size(); ++i)
                if (digits[i] < '0' || digits[i] > '9')
                    return 24000;
            return std::stoll(std::string(digits));
        }
        start = end + 1;
    }
    return 24000;
}

} // namespace

GeminiVoiceSettings GeminiProvider::withLanguages(const GeminiVoiceSettings& settings, const NarrationMarkup::Parsed& parsed,
                                                  std::string_view language) {
    GeminiVoiceSettings out = settings;
    out.style = NarrationLanguage::withLanguageSentences(settings.style, parsed, language);
    return out;
}

JSValue GeminiProvider::body(const std::string& text, const std::string& voice, const GeminiVoiceSettings& settings) {
    JSObject part{{"type", JSValue("text")}, {"text", JSValue(text)}};
    if (settings.style && !settings.style->empty())
        part.set("annotations", JSValue(JSValue::Array{
                                    JSValue(JSObject{{"type", JSValue("speech_metadata")}, {"style", JSValue(*settings.style)}})}));
    JSObject input{{"type", JSValue("user_input")}, {"content", JSValue(JSValue::Array{JSValue(std::move(part))})}};
    return JSValue(JSObject{
        {"model", JSValue(settings.model)},
        {"input", JSValue(JSValue::Array{JSValue(std::move(input))})},
        {"response_format", JSValue(JSObject{{"type", JSValue("audio")}, {"mime_type", JSValue("audio/wav")}})},
        {"generation_config",
         JSValue(JSObject{{"speech_config", JSValue(JSValue::Array{JSValue(JSObject{{"voice", JSValue(voice)}})})}})},
        {"store", JSValue(settings.store)}});
}

JSValue GeminiProvider::deliverySettings(const std::string& voice, const GeminiVoiceSettings& settings,
                                         const std::vector<PronunciationRule>& aliases) {
    return JSValue(JSObject{{"provider", JSValue("gemini")},
                            {"voiceId", JSValue(voice)},
                            {"model", JSValue(settings.model)},
                            {"settings", JSValue(JSObject{{"style", settings.style ? JSValue(*settings.style) : JSValue()}})},
                            {"aliases", aliasRecords(aliases)}});
}

HTTPRequest GeminiProvider::makeRequest(const SynthesisRequest& request, const GeminiVoiceSettings& settings,
                                        const APIKey& key) const {
    if (request.voiceId.empty())
        throw VudodUroError::invalidRequest("Choose a Gemini voice (for example Kore or Puck).");
    if (settings.model.empty())
        throw VudodUroError::invalidRequest("Choose a Gemini speech model.");
    const NarrationMarkup::Parsed parsed = NarrationMarkup::parse(request.text);
    const RewrittenText rewritten = PronunciationRewriter::apply(request.pronunciation.aliases, parsed.plain);
    if (JSText::trim(rewritten.spoken).empty())
        throw VudodUroError::invalidRequest("Choose an included narration item with text.");
    HTTPRequest http;
    http.method = "POST";
    http.url = addressAppending(baseURL, "v1beta/interactions", {});
    key.withSecret([&](std::string_view secret) { http.headers["x-goog-api-key"] = std::string(secret); });
    http.headers["Content-Type"] = "application/json";
    http.body = ProviderHTTP::json(body(rewritten.spoken, request.voiceId, withLanguages(settings, parsed, request.language)));
    http.timeout = timeout;
    return http;
}

EncodedAudio GeminiProvider::parseAudio(const HTTPResponse& response) {
    JSValue document;
    try {
        document = JSONParser::parse(response.body);
    } catch (const JSONParseError&) {
        throw VudodUroError::invalidResponse("Gemini returned a response that is not JSON.");
    }
    std::vector<const JSValue*> candidates;
    if (document.isObject()) {
        if (const JSValue* steps = document["steps"]; steps && steps->isArray())
            for (const auto& step : *steps->arrayValue())
                if (textMember(step, "type") == std::optional<std::string>("model_output"))
                    if (const JSValue* content = step["content"]; content && content->isArray())
                        for (const auto& element : *content->arrayValue())
                            candidates.push_back(&element);
        if (const JSValue* outputs = document["outputs"]; outputs && outputs->isArray())
            for (const auto& element : *outputs->arrayValue())
                candidates.push_back(&element);
    }
    const JSValue* chosen = nullptr;
    for (auto it = candidates.rbegin(); it != candidates.rend() && !chosen; ++it)
        if (textMember(**it, "type") == std::optional<std::string>("audio"))
            chosen = *it;
    const auto data = chosen ? textMember(*chosen, "data") : std::nullopt;
    if (data)
        AudioDecoder::requireAcceptedSize(static_cast<std::int64_t>(data->size() / 4 * 3));
    auto bytes = data ? PlatformKit::base64Decoded(*data) : std::nullopt;
    if (!bytes || bytes->empty())
        throw VudodUroError::invalidResponse("Gemini completed without audio.");
    const std::string mediaType =
        lowercasedASCII(textMember(*chosen, "mimeType").value_or(textMember(*chosen, "mime_type").value_or("audio/wav")));
    if (PCMWave::looksLikeWAV(*bytes)) {
        PCMWave::Decoded decoded = PCMWave::decode(*bytes);
        return EncodedAudio::float32(std::move(decoded.samples), decoded.sampleRate, decoded.channels);
    }
    if (mediaType.find("l16") != std::string::npos || mediaType.find("pcm") != std::string::npos)
        return EncodedAudio::pcm16(std::move(*bytes), pcmRate(mediaType), 1);
    throw VudodUroError::invalidResponse("Gemini returned audio in an unsupported format (" + mediaType + ").");
}

SynthesizedSpeech GeminiProvider::synthesize(const SynthesisRequest& request, std::stop_token stop) const {
    const GeminiVoiceSettings& voiceSettings = settings<GeminiVoiceSettings>(request);
    const APIKey key = keys->requireKey(KeyProvider::gemini);
    const HTTPRequest http = makeRequest(request, voiceSettings, key);
    const HTTPResponse response = ProviderExchange::send(*transport, http, key, stop);
    if (!response.isSuccess())
        ProviderExchange::refuse("Gemini", response, key, 1500);
    SynthesizedSpeech speech;
    speech.provider = VoiceProviderID::gemini;
    speech.audio = parseAudio(response);
    const NarrationMarkup::Parsed parsed = NarrationMarkup::parse(request.text);
    speech.deliverySettings = deliverySettings(request.voiceId, withLanguages(voiceSettings, parsed, request.language),
                                               request.pronunciation.aliases);
    speech.diagnostics.characters = static_cast<std::int64_t>(
        JSText::scalarCount(request.text.find('<') != std::string::npos ? parsed.plain : request.text));
    speech.diagnostics.model = voiceSettings.model;
    return speech;
}

} // namespace VudodUro
