#include "VudodUro/Synthesis/ElevenLabsMusic.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Graphemes.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Keys/Redactor.h"
#include "VudodUro/Synthesis/ProviderExchange.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <cmath>

namespace VudodUro {

namespace {

// A double as the person reads it in messages: the shortest digits that read back, ".0"
// on whole numbers, exponent form from 2^53 up and below 0.0001 ("1e+16", "1e-05").
std::string secondsText(double x) {
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    if (x == 0)
        return std::signbit(x) ? "-0.0" : "0.0";
    const std::string sign = x < 0 ? "-" : "";
    const auto [digits, n] = DodedaZid::shortestDigits(std::fabs(x));
    const int k = static_cast<int>(digits.size());
    if (std::fabs(x) < 9007199254740992.0 && std::fabs(x) >= 1e-4) {
        if (n <= 0)
            return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
        if (n >= k)
            return sign + digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
        return sign + digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    }
    const int exponent = n - 1;
    std::string magnitude = std::to_string(std::abs(exponent));
    if (magnitude.size() < 2)
        magnitude = "0" + magnitude;
    return sign + digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + (exponent < 0 ? "-" : "+") + magnitude;
}

const char* const musicModels[] = {"music_v1", "music_v2", "music_v2_5"};

} // namespace

std::int64_t ElevenLabsMusic::Request::lengthMilliseconds() const { return std::llround(seconds * 1000); }

void ElevenLabsMusic::Request::validate() const {
    const std::string trimmed = JSText::trim(prompt);
    if (trimmed.empty())
        throw VudodUroError::invalidRequest("Describe the music in prompt.");
    if (PlatformKit::graphemeCount(trimmed) > 4100)
        throw VudodUroError::invalidRequest("The music prompt is too long (at most about 4,000 characters).");
    if (!std::isfinite(seconds) || seconds < minimumSeconds || seconds > maximumSeconds)
        throw VudodUroError::invalidRequest("ElevenLabs makes music of 3 to 600 seconds; asked for " + secondsText(seconds) + " s.");
    if (model && std::find(std::begin(musicModels), std::end(musicModels), *model) == std::end(musicModels))
        throw VudodUroError::invalidRequest("model must be music_v1, music_v2 or music_v2_5.");
}

JSValue ElevenLabsMusic::Request::body() const {
    JSObject object;
    object.set("prompt", JSValue(JSText::trim(prompt)));
    object.set("music_length_ms", JSValue(lengthMilliseconds()));
    object.set("force_instrumental", JSValue(instrumental));
    if (model)
        object.set("model_id", JSValue(*model));
    return JSValue(std::move(object));
}

std::string ElevenLabsMusic::Result::fileExtension() const {
    const auto at = [&](std::size_t from, std::string_view word) {
        return audio.size() >= from + word.size() && std::equal(word.begin(), word.end(), audio.begin() + static_cast<std::ptrdiff_t>(from));
    };
    if (audio.size() >= 12 && at(0, "RIFF") && at(8, "WAVE"))
        return "wav";
    if (audio.size() >= 8 && at(4, "ftyp"))
        return "m4a";
    return "mp3";
}

HTTPRequest ElevenLabsMusic::makeRequest(const Request& request, const APIKey& key) const {
    request.validate();
    HTTPRequest http;
    http.method = "POST";
    http.url = addressWith(baseURL, "/v1/music", std::string("output_format=") + outputFormat);
    key.withSecret([&](std::string_view secret) { http.headers["xi-api-key"] = std::string(secret); });
    http.headers["Content-Type"] = "application/json";
    http.headers["Accept"] = "audio/mpeg";
    http.body = ProviderHTTP::json(request.body());
    http.timeout = timeout;
    return http;
}

ElevenLabsMusic::Result ElevenLabsMusic::compose(const Request& request, std::stop_token stop) const {
    const APIKey key = keys->requireKey(KeyProvider::elevenLabs);
    const HTTPRequest http = makeRequest(request, key);
    const auto redact = [&](std::string_view text) { return Redactor::sanitize(text, {key}); };

    HTTPResponse response = ProviderExchange::send(*transport, http, key, stop);
    if (!response.isSuccess())
        ProviderExchange::refuse("ElevenLabs", response, key, 1500);
    if (response.body.empty())
        throw VudodUroError::invalidResponse("ElevenLabs returned no music.");
    if (const auto type = response.header("content-type"); type && lowercasedASCII(*type).find("json") != std::string::npos)
        throw VudodUroError::invalidResponse("ElevenLabs returned JSON instead of music: " +
                                             redact(JSText::prefix(response.text(), 500)));
    Result result{std::move(response.body), std::nullopt};
    for (const char* name : {"song-id", "x-song-id", "request-id"})
        if ((result.songId = response.header(name)))
            break;
    return result;
}

} // namespace VudodUro
