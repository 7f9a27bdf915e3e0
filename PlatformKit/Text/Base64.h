#pragma once
// Base64 of RFC 4648: the standard alphabet with "=" padding, nothing else tolerated.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformKit {

// The bytes, or none when the text is not whole groups of four alphabet characters with
// padding only at the end.
std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text);

// The text of bytes, padded, without line breaks.
std::string base64Encoded(std::string_view bytes);

} // namespace PlatformKit
