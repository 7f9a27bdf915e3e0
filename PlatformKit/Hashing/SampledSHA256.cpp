#include "PlatformKit/Hashing/SampledSHA256.h"

#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace PlatformKit {

namespace {

constexpr std::int64_t window = 1'048'576;

// One read, at offset or (when none) at the descriptor's position; 0 at the end.
std::size_t readSome(int fd, char* into, std::size_t count, std::int64_t offset, const std::string& name) {
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd, into, count) : ::pread(fd, into, count, offset);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw SystemError("Could not read " + name, errno);
    }
}

void hashWindow(int fd, std::int64_t offset, const std::string& name, std::vector<char>& buffer,
                SHA256Hasher& hasher) {
    std::int64_t filled = 0;
    while (filled < window) {
        const std::size_t n =
            readSome(fd, buffer.data() + filled, static_cast<std::size_t>(window - filled), offset + filled, name);
        if (n == 0)
            break;
        filled += static_cast<std::int64_t>(n);
    }
    hasher.update(std::string_view(buffer.data(), static_cast<std::size_t>(filled)));
}

} // namespace

std::string sampledSHA256(int fd, std::int64_t size, const std::string& name) {
    std::vector<char> buffer(static_cast<std::size_t>(window));
    SHA256Hasher hasher;
    hasher.update(std::to_string(size) + ":");
    hashWindow(fd, 0, name, buffer, hasher);
    hashWindow(fd, size < window ? 0 : size / 2 - window / 2, name, buffer, hasher);
    hashWindow(fd, std::max<std::int64_t>(0, size - window), name, buffer, hasher);
    return hasher.finishHex();
}

std::string sha256OfRest(int fd, const std::string& name) {
    SHA256Hasher hasher;
    std::vector<char> buffer(static_cast<std::size_t>(window));
    while (const std::size_t n = readSome(fd, buffer.data(), buffer.size(), -1, name))
        hasher.update(std::string_view(buffer.data(), n));
    return hasher.finishHex();
}

} // namespace PlatformKit
