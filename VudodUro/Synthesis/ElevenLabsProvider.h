#pragma once
// The ElevenLabs client of the voice side: the voices the person's account can use, read
// page by page for the person to choose a narration voice.
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Keys/KeyStore.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro {

struct ElevenLabsProvider {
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
    // The service's address; operation paths are appended to its path.
    std::string baseURL;
    double timeout = 240;

    // Up to maximumPages pages (at least one) of 100 voices, in the service's order. A
    // refused page fails the whole listing; an unreadable page ends it.
    std::vector<Voice> listVoices(int maximumPages, std::stop_token stop = {}) const;

    // The voice's description when it is short (at most 80 characters), else its labels.
    static std::optional<std::string> detail(const JSValue& voice);
    static std::optional<std::string> previewURL(const JSValue& voice);
};

} // namespace VudodUro
