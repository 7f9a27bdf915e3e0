#include "VudodUro/JSON/Fingerprint.h"

#include "DodedaZid/JSON/Hashing.h"
#include "PlatformKit/Hashing/SHA256.h"

#include <bit>

namespace VudodUro::Fingerprint {

JSValue stable(const JSValue& value) { return value.stable(); }

std::string fingerprint(const JSValue& value) { return DodedaZid::fingerprint(value); }

std::string sha256Hex(std::string_view text) { return DodedaZid::sha256Hex(text); }

std::string sha256Hex(std::span<const std::uint8_t> bytes) { return DodedaZid::sha256Hex(bytes); }

std::string sha256Hex(std::span<const float> samples) {
    PlatformKit::SHA256Hasher hasher;
    char block[4096];
    std::size_t filled = 0;
    for (const float sample : samples) {
        const auto bits = std::bit_cast<std::uint32_t>(sample);
        for (int shift = 0; shift < 32; shift += 8)
            block[filled++] = static_cast<char>((bits >> shift) & 0xFF);
        if (filled == sizeof block) {
            hasher.update(std::string_view(block, filled));
            filled = 0;
        }
    }
    hasher.update(std::string_view(block, filled));
    return hasher.finishHex();
}

} // namespace VudodUro::Fingerprint
