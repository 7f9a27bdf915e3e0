#pragma once
// An API key of a speech service. Its text is reached only through withSecret; every
// printed form is "APIKey(<redacted>)", so a key never shows in a message or a log.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace VudodUro {

class APIKey {
public:
    // The text trimmed of ECMAScript white space; none when that is empty or holds a
    // control character (below U+0020, or U+007F).
    static std::optional<APIKey> make(std::string_view text);

    // Runs body with the key's text and returns its result.
    template <class Body>
    decltype(auto) withSecret(Body&& body) const {
        return std::forward<Body>(body)(std::string_view(secret_));
    }

    // "APIKey(<redacted>)".
    std::string description() const { return "APIKey(<redacted>)"; }
    bool operator==(const APIKey&) const = default;

private:
    explicit APIKey(std::string secret) : secret_(std::move(secret)) {}
    std::string secret_;
};

inline std::ostream& operator<<(std::ostream& out, const APIKey& key) { return out << key.description(); }

} // namespace VudodUro
