#pragma once
// The keyring through libsecret (the freedesktop.org Secret Service on the session bus):
// items of one schema with the attributes "service" and "account".
#include "VudodUro/Keys/KeyStore.h"

namespace VudodUro {

class SecretServiceBackend final : public KeyringBackend {
public:
    // May ask the keyring to unlock.
    std::optional<std::string> read(const std::string& service, const std::string& account) const override;
    // Never unlocks and never asks: an item in a locked keyring reads as none.
    std::optional<std::string> readWithoutPrompt(const std::string& service, const std::string& account) const;
    bool exists(const std::string& service, const std::string& account) const override;
    void write(const std::string& service, const std::string& account, const std::string& label,
               const std::string& secret) override;
    void remove(const std::string& service, const std::string& account) override;
};

} // namespace VudodUro
