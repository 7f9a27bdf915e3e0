#pragma once
// SHA-256 over a sequence of parts, each fed as its byte count (8 bytes, big-endian) and
// then its bytes, so that where one part ends and the next begins is hashed too: the
// parts "ab" and "c" give another digest than "a" and "bc". Fingerprints and cache names
// are made with it.
#include "PlatformKit/Hashing/SHA256.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace GraphicsKit {

class SHA256Hasher {
public:
    // One part: bytes, or a text's UTF-8 bytes.
    void update(std::string_view part) {
        updateLength(part.size());
        hasher.update(part);
    }
    // A regular file's bytes as one part, read piece by piece: the digest is that of the
    // whole file as one part, in bounded memory. Throws PlatformKit::SystemError when the
    // file cannot be read, is not a regular file, or changes size while it is read.
    void updateFile(const std::filesystem::path& file);
    // The digest as 64 lower-case hexadecimal digits; the hasher is finished then.
    std::string finishHex() { return hasher.finishHex(); }

    PlatformKit::SHA256Hasher hasher;

private:
    void updateLength(std::uint64_t count);
};

} // namespace GraphicsKit
