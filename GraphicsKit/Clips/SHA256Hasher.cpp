#include "GraphicsKit/Clips/SHA256Hasher.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace GraphicsKit {

void SHA256Hasher::updateLength(std::uint64_t count) {
    unsigned char length[8];
    for (int i = 7; i >= 0; --i, count >>= 8)
        length[i] = static_cast<unsigned char>(count & 0xFF);
    hasher.update(std::string_view(reinterpret_cast<const char*>(length), 8));
}

void SHA256Hasher::updateFile(const std::filesystem::path& file) {
    const auto descriptor = PlatformKit::openRegularFile(file);
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0)
        throw PlatformKit::SystemError("Could not read " + file.string(), errno);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    updateLength(size);
    std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformKit::SystemError("Could not read " + file.string(), errno);
        }
        if (count == 0)
            break;
        total += static_cast<std::uint64_t>(count);
        if (total > size)
            break;
        hasher.update(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    // The length went in first: a file that grew or shrank meanwhile has no digest.
    if (total != size)
        throw PlatformKit::SystemError("Could not read " + file.string(), EIO);
}

} // namespace GraphicsKit
