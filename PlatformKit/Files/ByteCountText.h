#pragma once
// Byte counts as people read them in a file listing: decimal units (1 KB = 1000 bytes),
// no decimals for KB, one for MB, two from GB on, trailing zeros dropped ("750 MB",
// "1.5 MB", "1 GB", "12 bytes", "Zero KB").
#include <cstdint>
#include <string>

namespace PlatformKit {

std::string byteCountText(std::uint64_t bytes);

} // namespace PlatformKit
