#pragma once
// Random (version 4) UUIDs and their canonical text form, 8-4-4-4-12 hexadecimal digits.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {

struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A fresh version 4 UUID from the kernel's random source.
    static UUID random();
    // Reads the canonical form with hyphens; both letter cases are taken.
    static std::optional<UUID> parse(std::string_view text);

    // The canonical form in upper-case digits, as the platform writes a UUID.
    std::string text() const;
    std::string lowercaseText() const;

    bool operator==(const UUID&) const = default;
};

} // namespace PlatformKit
