#include "VudodUro/Synthesis/ElevenLabsProvider.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "PlatformKit/Text/Base64.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"
#include "VudodUro/Synthesis/ProviderExchange.h"
#include "VudodUro/VudodUroError.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdlib>

namespace VudodUro {

namespace {

constexpr double voicePageTimeout = 30;

std::optional<std::string> stringMember(const JSValue& object, std::string_view key) {
    const JSValue* member = object[key];
    if (!member || !member->stringValue())
        return std::nullopt;
    return *member->stringValue();
}

} // namespace

std::optional<std::string> ElevenLabsProvider::detail(const JSValue& voice) {
    if (const auto description = stringMember(voice, "description")) {
        std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(*description);
        if (!trimmed.empty() && PlatformKit::graphemeCount(trimmed) <= 80)
            return trimmed;
    }
    const JSValue* labels = voice["labels"];
    if (!labels || !labels->isObject())
        return std::nullopt;
    std::string joined;
    for (const char* key : {"accent", "gender", "age", "use_case", "descriptive"}) {
        auto value = stringMember(*labels, key);
        if (!value || value->empty())
            continue;
        for (char& c : *value)
            if (c == '_')
                c = ' ';
        joined += (joined.empty() ? "" : ", ") + *value;
    }
    if (joined.empty())
        return std::nullopt;
    return joined;
}

std::optional<std::string> ElevenLabsProvider::previewURL(const JSValue& voice) {
    const auto text = stringMember(voice, "preview_url");
    if (!text || !text->starts_with("https:"))
        return std::nullopt;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text->c_str(), 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return std::nullopt;
    const bool hasHost = host && *host;
    curl_free(host);
    if (!hasHost)
        return std::nullopt;
    return text;
}

std::vector<ElevenLabsProvider::Voice> ElevenLabsProvider::listVoices(int maximumPages, std::stop_token stop) const {
    const APIKey key = keys->requireKey(KeyProvider::elevenLabs);
    const int limit = maximumPages < 2 ? 1 : maximumPages;
    std::vector<Voice> voices;
    std::optional<std::string> token;
    for (int page = 1;; ++page) {
        std::vector<std::pair<std::string, std::string>> query = {{"page_size", "100"}};
        if (token)
            query.emplace_back("next_page_token", *token);
        HTTPRequest request;
        request.url = addressAppending(baseURL, "v2/voices", query);
        key.withSecret([&](std::string_view secret) { request.headers["xi-api-key"] = std::string(secret); });
        request.timeout = voicePageTimeout;

        const HTTPResponse response = ProviderExchange::send(*transport, request, key, stop);
        if (!response.isSuccess())
            throw VudodUroError::invalidResponse("Could not list voices (" + std::to_string(response.status) +
                                                 "). A voice ID can also be entered manually.");
        JSValue document;
        try {
            document = JSONParser::parse(response.body);
        } catch (const JSONParseError&) {
            return voices;
        }
        if (!document.isObject())
            return voices;
        if (const JSValue* list = document["voices"]; list && list->isArray())
            for (const JSValue& element : *list->arrayValue()) {
                const auto id = stringMember(element, "voice_id");
                if (!element.isObject() || !id)
                    continue;
                voices.push_back({*id, stringMember(element, "name").value_or(*id), detail(element), previewURL(element)});
            }
        const JSValue* more = document["has_more"];
        token = stringMember(document, "next_page_token");
        if (!more || more->boolValue() != true || !token || token->empty() || page >= limit)
            return voices;
    }
}

} // namespace VudodUro

namespace VudodUro {

namespace {

// Percent-encoding of a path piece: A-Z a-z 0-9 and - _ . ! ~ * ' ( ) stay.
std::string encodedPathPiece(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

std::optional<std::string> plainOf(const std::optional<std::string>& text) {
    return text ? std::optional(NarrationMarkup::plainText(*text)) : std::nullopt;
}

} // namespace

std::vector<JSValue> ElevenLabsProvider::pronunciationLocators(const std::vector<PronunciationDictionaryLocator>& dictionaries) {
    std::vector<JSValue> out;
    for (std::size_t i = 0; i < dictionaries.size() && i < 3; ++i) {
        JSObject locator;
        locator.set("pronunciation_dictionary_id", JSValue(dictionaries[i].id));
        if (dictionaries[i].versionId && !dictionaries[i].versionId->empty())
            locator.set("version_id", JSValue(*dictionaries[i].versionId));
        out.push_back(JSValue(std::move(locator)));
    }
    return out;
}

JSValue ElevenLabsProvider::speechBody(const std::string& text, const ElevenLabsVoiceSettings& settings,
                                       const std::vector<PronunciationDictionaryLocator>& dictionaries,
                                       const std::optional<std::string>& previousText, const std::optional<std::string>& nextText,
                                       const std::vector<std::string>& previousRequestIds,
                                       const std::vector<std::string>& nextRequestIds) {
    JSObject body;
    body.set("text", JSValue(text));
    body.set("model_id", JSValue(settings.modelId));
    body.set("voice_settings", settings.voiceSettingsJSON());
    if (auto locators = pronunciationLocators(dictionaries); !locators.empty())
        body.set("pronunciation_dictionary_locators", JSValue(JSValue::Array(std::move(locators))));
    const auto ids = [](auto first, auto last) { return JSValue(JSValue::Array(first, last)); };
    if (!previousRequestIds.empty())
        body.set("previous_request_ids",
                 ids(previousRequestIds.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, previousRequestIds.size())),
                     previousRequestIds.end()));
    else if (previousText && !previousText->empty())
        body.set("previous_text", JSValue(*previousText));
    if (!nextRequestIds.empty())
        body.set("next_request_ids",
                 ids(nextRequestIds.begin(), nextRequestIds.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, nextRequestIds.size()))));
    else if (nextText && !nextText->empty())
        body.set("next_text", JSValue(*nextText));
    return body;
}

JSValue ElevenLabsProvider::deliverySettings(const std::string& voiceId, const ElevenLabsVoiceSettings& settings,
                                             const std::vector<PronunciationDictionaryLocator>& dictionaries) {
    JSObject object;
    object.set("voiceId", JSValue(voiceId));
    object.set("model_id", JSValue(settings.modelId));
    object.set("voice_settings", settings.voiceSettingsJSON());
    object.set("pronunciation_dictionary_locators", JSValue(JSValue::Array(pronunciationLocators(dictionaries))));
    return object;
}

HTTPRequest ElevenLabsProvider::makeRequest(const SynthesisRequest& request, const ElevenLabsVoiceSettings& settings,
                                            const APIKey& key) const {
    if (request.voiceId.empty() || PlatformKit::graphemeCount(request.voiceId) > 160)
        throw VudodUroError::invalidRequest("Choose an ElevenLabs voice ID.");
    const std::string text = NarrationMarkup::plainText(request.text);
    if (JSText::trim(text).empty())
        throw VudodUroError::invalidRequest("Choose an included narration item with text.");
    settings.validate();
    HTTPRequest http;
    http.method = "POST";
    http.url = addressWith(baseURL, "/v1/text-to-speech/" + encodedPathPiece(request.voiceId) + "/with-timestamps",
                           "output_format=" + settings.outputFormat);
    key.withSecret([&](std::string_view secret) { http.headers["xi-api-key"] = std::string(secret); });
    http.headers["Content-Type"] = "application/json";
    http.body = ProviderHTTP::json(speechBody(text, settings, request.pronunciation.dictionaries, plainOf(request.previousText),
                                              plainOf(request.nextText), request.previousRequestIds, request.nextRequestIds));
    http.timeout = timeout;
    return http;
}

ElevenLabsProvider::Result ElevenLabsProvider::parse(const HTTPResponse& response) {
    JSValue document;
    try {
        document = JSONParser::parse(response.body);
    } catch (const JSONParseError&) {
        throw VudodUroError::invalidResponse("ElevenLabs returned a response that is not JSON.");
    }
    const auto invalidAudio = [] { return VudodUroError::invalidResponse("Provider returned invalid or oversized audio."); };
    const JSValue* encoded = document.isObject() ? document["audio_base64"] : nullptr;
    if (!encoded || !encoded->isString() || JSText::length(*encoded->stringValue()) > 125'829'120)
        throw invalidAudio();
    std::string compact;
    const std::string& text = *encoded->stringValue();
    compact.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at);
        if (!JSText::isWhitespace(scalar))
            compact.append(text, start, at - start);
    }
    auto audio = PlatformKit::base64Decoded(compact);
    if (!audio)
        throw invalidAudio();
    Result result;
    result.audio = std::move(*audio);
    for (const char* key : {"alignment", "normalized_alignment"})
        if (const JSValue* alignment = document[key]; alignment && alignment->isTruthy()) {
            result.alignment = *alignment;
            break;
        }
    if (const auto cost = response.header("character-cost")) {
        const std::string trimmed = JSText::trim(*cost);
        char* end = nullptr;
        const double value = trimmed.empty() ? -1 : std::strtod(trimmed.c_str(), &end);
        if (!trimmed.empty() && end == trimmed.c_str() + trimmed.size() && std::isfinite(value) && value >= 0)
            result.reportedCredits = value;
    }
    result.requestId = response.header("request-id");
    if (!result.requestId)
        result.requestId = response.header("x-request-id");
    return result;
}

HTTPRequest ElevenLabsProvider::addFromRulesRequest(const PronunciationGlossary& glossary, const APIKey& key) const {
    HTTPRequest http;
    http.method = "POST";
    http.url = addressAppending(baseURL, "v1/pronunciation-dictionaries/add-from-rules", {});
    key.withSecret([&](std::string_view secret) { http.headers["xi-api-key"] = std::string(secret); });
    http.headers["Content-Type"] = "application/json";
    http.body = ProviderHTTP::json(glossary.addFromRulesBody());
    http.timeout = 60;
    return http;
}

PronunciationDictionaryLocator ElevenLabsProvider::createDictionary(const PronunciationGlossary& glossary,
                                                                    std::stop_token stop) const {
    const APIKey key = keys->requireKey(KeyProvider::elevenLabs);
    const HTTPResponse response = ProviderExchange::send(*transport, addFromRulesRequest(glossary, key), key, stop);
    if (!response.isSuccess())
        ProviderExchange::refuse("ElevenLabs", response, key, 1000);
    JSValue document;
    try {
        document = JSONParser::parse(response.body);
    } catch (const JSONParseError&) {
    }
    const JSValue* id = document.isObject() ? document["id"] : nullptr;
    if (!id || !id->isString() || id->stringValue()->empty())
        throw VudodUroError::invalidResponse("ElevenLabs did not return a dictionary id. tutorial.json was not changed.");
    const JSValue* version = document["version_id"];
    return PronunciationDictionaryLocator{*id->stringValue(),
                                          version && version->isString() ? std::optional(*version->stringValue()) : std::nullopt,
                                          glossary.name};
}

SynthesizedSpeech ElevenLabsProvider::synthesize(const SynthesisRequest& request, std::stop_token stop) const {
    const auto& voiceSettings = settings<ElevenLabsVoiceSettings>(request);
    const APIKey key = keys->requireKey(KeyProvider::elevenLabs);
    const HTTPRequest http = makeRequest(request, voiceSettings, key);
    const HTTPResponse response = ProviderExchange::send(*transport, http, key, stop);
    if (!response.isSuccess())
        ProviderExchange::refuse("ElevenLabs", response, key, 1500);
    Result result = parse(response);
    SynthesizedSpeech speech;
    speech.provider = VoiceProviderID::elevenLabs;
    const std::string& format = voiceSettings.outputFormat;
    const std::string rate = format.substr(format.find('_') + 1);
    if (format.starts_with("pcm_") && !rate.empty() && rate.size() < 10 &&
        rate.find_first_not_of("0123456789") == std::string::npos)
        speech.audio = EncodedAudio::pcm16(std::move(result.audio), std::stoll(rate), 1);
    else
        speech.audio = EncodedAudio::file(std::move(result.audio), format.starts_with("wav_") ? "wav" : "mp3");
    speech.alignment = std::move(result.alignment);
    speech.deliverySettings = deliverySettings(request.voiceId, voiceSettings, request.pronunciation.dictionaries);
    speech.diagnostics.requestId = result.requestId;
    speech.diagnostics.reportedCredits = result.reportedCredits;
    speech.diagnostics.characters = static_cast<std::int64_t>(JSText::scalarCount(NarrationMarkup::plainText(request.text)));
    speech.diagnostics.model = voiceSettings.modelId;
    return speech;
}

} // namespace VudodUro
