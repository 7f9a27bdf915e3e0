#include "VudodUro/VudodUroError.h"

namespace VudodUro {

VudodUroError::VudodUroError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)), description_(text_) {}

VudodUroError VudodUroError::missingKey(KeyProvider provider) {
    VudodUroError error(Kind::missingKey, "");
    error.keyProvider_ = provider;
    error.description_ = "Enter your " + std::string(displayName(provider)) + " API key in the app's settings.";
    return error;
}

VudodUroError VudodUroError::provider(std::string name, std::int64_t status, std::string message) {
    VudodUroError error(Kind::provider, std::move(name));
    error.status_ = status;
    error.message_ = std::move(message);
    std::string description = error.text_ + " " + std::to_string(status) + ": " + error.message_;
    if (!error.message_.ends_with('.'))
        description += '.';
    description += " No automatic paid retry was made.";
    error.description_ = std::move(description);
    return error;
}

bool VudodUroError::isKeyRefusal() const noexcept {
    if (kind_ == Kind::missingKey)
        return true;
    return kind_ == Kind::provider && (status_ == 401 || status_ == 402 || status_ == 403);
}

bool VudodUroError::operator==(const VudodUroError& other) const {
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::missingKey:
        return keyProvider_ == other.keyProvider_;
    case Kind::provider:
        return text_ == other.text_ && status_ == other.status_ && message_ == other.message_;
    default:
        return text_ == other.text_;
    }
}

} // namespace VudodUro
