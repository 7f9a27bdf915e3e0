#pragma once
// The one failure of the voice side: speech clients, transports, the key store, voice
// storage, audio, listening and local models. what() is the sentence shown to the person.
#include "VudodUro/Keys/KeyProvider.h"

#include <cstdint>
#include <exception>
#include <string>

namespace VudodUro {

class VudodUroError : public std::exception {
public:
    enum class Kind { missingKey, invalidRequest, provider, invalidResponse, audio, file, keychain, listening, model };

    // No API key is stored for the provider.
    static VudodUroError missingKey(KeyProvider provider);
    // A provider's web service refused the request with an HTTP status.
    static VudodUroError provider(std::string name, std::int64_t status, std::string message);
    // The cases that carry a finished sentence.
    static VudodUroError invalidRequest(std::string text) { return {Kind::invalidRequest, std::move(text)}; }
    static VudodUroError invalidResponse(std::string text) { return {Kind::invalidResponse, std::move(text)}; }
    static VudodUroError audio(std::string text) { return {Kind::audio, std::move(text)}; }
    static VudodUroError file(std::string text) { return {Kind::file, std::move(text)}; }
    static VudodUroError keychain(std::string text) { return {Kind::keychain, std::move(text)}; }
    static VudodUroError listening(std::string text) { return {Kind::listening, std::move(text)}; }
    static VudodUroError model(std::string text) { return {Kind::model, std::move(text)}; }

    Kind kind() const noexcept { return kind_; }
    // The provider of a missing key.
    KeyProvider keyProvider() const noexcept { return keyProvider_; }
    // The carried sentence; for a provider refusal the provider's display name.
    const std::string& text() const noexcept { return text_; }
    // A provider refusal's status and the service's message.
    std::int64_t status() const noexcept { return status_; }
    const std::string& providerMessage() const noexcept { return message_; }

    // The sentence shown to the person.
    const std::string& errorDescription() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // A missing key, or a refusal with status 401, 402 or 403.
    bool isKeyRefusal() const noexcept;

    bool operator==(const VudodUroError& other) const;

private:
    VudodUroError(Kind kind, std::string text);

    Kind kind_;
    KeyProvider keyProvider_ = KeyProvider::elevenLabs;
    std::string text_;
    std::int64_t status_ = 0;
    std::string message_;
    std::string description_;
};

} // namespace VudodUro
