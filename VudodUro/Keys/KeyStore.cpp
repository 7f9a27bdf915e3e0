#include "VudodUro/Keys/KeyStore.h"

#include "VudodUro/VudodUroError.h"

#include <unicode/utf8.h>

namespace VudodUro {

APIKey KeyStore::requireKey(KeyProvider provider) const {
    if (auto key = apiKey(provider))
        return *key;
    throw VudodUroError::missingKey(provider);
}

std::optional<APIKey> InMemoryKeyStore::apiKey(KeyProvider provider) const {
    std::lock_guard lock(mutex_);
    const auto found = keys_.find(provider);
    if (found == keys_.end())
        return std::nullopt;
    return found->second;
}

bool InMemoryKeyStore::hasAPIKey(KeyProvider provider) const {
    std::lock_guard lock(mutex_);
    return keys_.contains(provider);
}

void InMemoryKeyStore::setAPIKey(const APIKey& key, KeyProvider provider) {
    std::lock_guard lock(mutex_);
    keys_.insert_or_assign(provider, key);
}

void InMemoryKeyStore::removeAPIKey(KeyProvider provider) {
    std::lock_guard lock(mutex_);
    keys_.erase(provider);
}

namespace {

bool isUTF8(std::string_view bytes) {
    for (std::int32_t at = 0, size = static_cast<std::int32_t>(bytes.size()); at < size;) {
        UChar32 scalar;
        U8_NEXT(bytes.data(), at, size, scalar);
        if (scalar < 0)
            return false;
    }
    return true;
}

} // namespace

std::string KeyringKeyStore::service(KeyProvider provider) const {
    return servicePrefix_ + "." + std::string(toString(provider));
}

std::optional<APIKey> KeyringKeyStore::apiKey(KeyProvider provider) const {
    const auto stored = backend_->read(service(provider), account);
    if (!stored)
        return std::nullopt;
    if (stored->size() > static_cast<std::size_t>(INT32_MAX) || !isUTF8(*stored))
        throw VudodUroError::keychain("The stored " + std::string(displayName(provider)) +
                                      " key is not readable text. Enter it again.");
    return APIKey::make(*stored);
}

bool KeyringKeyStore::hasAPIKey(KeyProvider provider) const { return backend_->exists(service(provider), account); }

void KeyringKeyStore::setAPIKey(const APIKey& key, KeyProvider provider) {
    key.withSecret([&](std::string_view secret) {
        backend_->write(service(provider), account, std::string(displayName(provider)) + " API key", std::string(secret));
    });
}

void KeyringKeyStore::removeAPIKey(KeyProvider provider) { backend_->remove(service(provider), account); }

std::vector<KeyProvider> KeyringKeyStore::adoptKeys(const std::string& earlierServicePrefix) {
    const KeyringKeyStore earlier(earlierServicePrefix, backend_);
    std::vector<KeyProvider> adopted;
    for (const KeyProvider provider : allKeyProviders) {
        if (apiKey(provider))
            continue;
        const auto key = earlier.apiKey(provider);
        if (!key)
            continue;
        setAPIKey(*key, provider);
        adopted.push_back(provider);
    }
    return adopted;
}

} // namespace VudodUro
