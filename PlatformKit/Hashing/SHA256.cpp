#include "PlatformKit/Hashing/SHA256.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace PlatformKit {

namespace {
EVP_MD_CTX* ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }
} // namespace

SHA256Hasher::SHA256Hasher() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(ctx(context_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx(context_));
        throw std::runtime_error("SHA-256 could not be started.");
    }
}

SHA256Hasher::~SHA256Hasher() { EVP_MD_CTX_free(ctx(context_)); }

void SHA256Hasher::update(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(ctx(context_), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 update failed.");
}

SHA256Digest SHA256Hasher::finish() {
    SHA256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx(context_), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("SHA-256 could not be finished.");
    return digest;
}

std::string SHA256Hasher::finishHex() {
    const auto digest = finish();
    return hexLower(digest.data(), digest.size());
}

SHA256Digest sha256(std::string_view bytes) {
    SHA256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed.");
    return digest;
}

std::string sha256Hex(std::string_view bytes) {
    const auto digest = sha256(bytes);
    return hexLower(digest.data(), digest.size());
}

std::string hexLower(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

} // namespace PlatformKit
