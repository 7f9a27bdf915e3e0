#pragma once
// Where the speech services' API keys are kept: at most one per provider. Every client
// asks through requireKey, which sends the person to the settings when no usable key is
// stored. Failures are VudodUroError.
#include "VudodUro/Keys/APIKey.h"
#include "VudodUro/Keys/KeyProvider.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

class KeyStore {
public:
    virtual ~KeyStore() = default;
    virtual std::optional<APIKey> apiKey(KeyProvider provider) const = 0;
    // Whether a key is stored; by default whether apiKey gives one.
    virtual bool hasAPIKey(KeyProvider provider) const { return apiKey(provider).has_value(); }
    virtual void setAPIKey(const APIKey& key, KeyProvider provider) = 0;
    // Removing a key that is not there succeeds.
    virtual void removeAPIKey(KeyProvider provider) = 0;

    // The stored key, or VudodUroError::missingKey for the provider.
    APIKey requireKey(KeyProvider provider) const;
};

// Keys held in memory only, for the life of the store; safe to share between threads.
class InMemoryKeyStore final : public KeyStore {
public:
    explicit InMemoryKeyStore(std::map<KeyProvider, APIKey> keys = {}) : keys_(std::move(keys)) {}

    std::optional<APIKey> apiKey(KeyProvider provider) const override;
    bool hasAPIKey(KeyProvider provider) const override;
    void setAPIKey(const APIKey& key, KeyProvider provider) override;
    void removeAPIKey(KeyProvider provider) override;

private:
    mutable std::mutex mutex_;
    std::map<KeyProvider, APIKey> keys_;
};

// The secret storage under the keys: one item per service and account.
class KeyringBackend {
public:
    virtual ~KeyringBackend() = default;
    // The item's secret, none when there is no item.
    virtual std::optional<std::string> read(const std::string& service, const std::string& account) const = 0;
    virtual bool exists(const std::string& service, const std::string& account) const {
        return read(service, account).has_value();
    }
    // Creates the item with the label, or replaces only the secret of an existing one.
    virtual void write(const std::string& service, const std::string& account, const std::string& label,
                       const std::string& secret) = 0;
    // A missing item is not a failure.
    virtual void remove(const std::string& service, const std::string& account) = 0;
};

// Keys kept in the person's keyring, one item per provider with the service
// "<prefix>.<provider word>" and the account "api-key", labelled "<Name> API key".
class KeyringKeyStore final : public KeyStore {
public:
    static constexpr const char* account = "api-key";

    KeyringKeyStore(std::string servicePrefix, std::shared_ptr<KeyringBackend> backend)
        : servicePrefix_(std::move(servicePrefix)), backend_(std::move(backend)) {}

    std::string service(KeyProvider provider) const;

    // Fails with "The stored <Name> key is not readable text. Enter it again." when the
    // stored bytes are not UTF-8; a blank text or one with control characters is no key.
    std::optional<APIKey> apiKey(KeyProvider provider) const override;
    // Whether the item is there, usable or not.
    bool hasAPIKey(KeyProvider provider) const override;
    void setAPIKey(const APIKey& key, KeyProvider provider) override;
    void removeAPIKey(KeyProvider provider) override;

    // Copies each usable key found under the earlier prefix, for the providers without a
    // usable key here; returns those providers in order. The earlier items stay.
    std::vector<KeyProvider> adoptKeys(const std::string& earlierServicePrefix);

private:
    std::string servicePrefix_;
    std::shared_ptr<KeyringBackend> backend_;
};

} // namespace VudodUro
