#pragma once
// A quick fingerprint of a large media file: whether it is still the same file, without
// reading all of it.
#include <cstdint>
#include <string>

namespace PlatformKit {

// The lower-case hexadecimal SHA-256 of the size in decimal and ":", then up to 1 MiB from
// offset 0, up to 1 MiB from size / 2 - 512 KiB (from 0 when the size is under 1 MiB) and
// up to 1 MiB from size - 1 MiB (from 0 when under 1 MiB). The three reads always happen,
// overlapping in small files. Reads with pread, so the descriptor's position is left alone.
// Throws SystemError("Could not read <name>") when a read fails.
std::string sampledSHA256(int fd, std::int64_t size, const std::string& name);

// The lower-case hexadecimal SHA-256 of everything from the descriptor's position to the
// end, read in blocks of 1 MiB. Throws SystemError("Could not read <name>") when a read fails.
std::string sha256OfRest(int fd, const std::string& name);

} // namespace PlatformKit
