#pragma once
// One music track from the ElevenLabs music service, described by a prompt, paid with the
// person's own key: checked before anything is sent, sent once, never retried.
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro {

struct ElevenLabsMusic {
    static constexpr const char* outputFormat = "mp3_48000_192";
    static constexpr double minimumSeconds = 3;
    static constexpr double maximumSeconds = 600;

    struct Request {
        std::string prompt;
        double seconds = 0;
        bool instrumental = false;
        std::optional<std::string> model;

        // seconds × 1000, halves away from zero.
        std::int64_t lengthMilliseconds() const;
        // Throws VudodUroError::invalidRequest when the request may not be sent.
        void validate() const;
        // {"prompt", "music_length_ms", "force_instrumental", "model_id" when present}.
        JSValue body() const;

        bool operator==(const Request&) const = default;
    };

    struct Result {
        std::vector<std::uint8_t> audio;
        std::optional<std::string> songId;

        // "wav" for RIFF/WAVE, "m4a" for an MP4 file, else "mp3".
        std::string fileExtension() const;
        bool operator==(const Result&) const = default;
    };

    std::shared_ptr<const KeyStore> keys;
    std::shared_ptr<const HTTPTransport> transport;
    // The service's address; its path and query are replaced.
    std::string baseURL;
    double timeout = 0;

    HTTPRequest makeRequest(const Request& request, const APIKey& key) const;
    // The whole exchange. Failures are VudodUroError, or CancellationError on a stop request.
    Result compose(const Request& request, std::stop_token stop = {}) const;
};

} // namespace VudodUro
