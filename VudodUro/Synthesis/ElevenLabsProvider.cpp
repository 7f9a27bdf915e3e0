#include "VudodUro/Synthesis/ElevenLabsProvider.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/Synthesis/ProviderExchange.h"
#include "VudodUro/VudodUroError.h"

#include <curl/curl.h>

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
