#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace PlatformKit {

using SHA256Digest = std::array<std::uint8_t, 32>;

SHA256Digest sha256(std::string_view bytes);

// Lower-case hexadecimal SHA-256 of the bytes: the form every digest is stored in.
std::string sha256Hex(std::string_view bytes);

std::string hexLower(const std::uint8_t* bytes, std::size_t count);

// Incremental SHA-256 for files and streams too large to hold at once.
class SHA256Hasher {
public:
    SHA256Hasher();
    ~SHA256Hasher();
    SHA256Hasher(const SHA256Hasher&) = delete;
    SHA256Hasher& operator=(const SHA256Hasher&) = delete;

    void update(std::string_view bytes);
    SHA256Digest finish();
    std::string finishHex();

private:
    void* context_;
};

} // namespace PlatformKit
