#pragma once
// Who a movie file is: its project-relative path, its size, a quick sampled SHA-256 and the
// SHA-256 of the whole file. A picture-analysis sidecar stays current only while its movie
// keeps the same identity.
#include "StudioMedia/Support/PythonJSON.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace StudioMedia {

struct MovieIdentity {
    std::string path;
    std::int64_t size = 0;
    std::string sampledSha256;
    std::string sha256;

    // Reads the file (a regular file only, opened without blocking) and returns its
    // identity with relativePath recorded as its path. Throws PlatformKit::SystemError.
    static MovieIdentity of(const std::filesystem::path& file, const std::string& relativePath);

    // The sampled digest of an open file of the given size (PlatformKit::sampledSHA256).
    static std::string sampledSha256Of(int fd, std::int64_t size, const std::string& name);

    // {"path", "size", "sampledSha256", "sha256"}, in that order.
    JSONValue json() const;

    bool operator==(const MovieIdentity&) const = default;
};

} // namespace StudioMedia
