#pragma once
// Whether a media file is still the one an identity record describes ({"name", "size",
// "lastModified", "sampledSha256"}), without reading the whole file: size and time decide
// cheaply, and a digest of samples of the content decides when the time alone is not
// trusted.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace DodedaZid {

// The lower-case hexadecimal SHA-256 of the size in decimal, ":", then up to 1 MiB from
// the start, up to 1 MiB from the middle (from the start when the file is under 1 MiB),
// and up to 1 MiB from the end of the file. Throws StudioError "Cannot read <path>." when
// the file cannot be opened, PlatformKit::SystemError when a read fails.
std::string sampledSHA256(const std::string& path, std::int64_t size);

namespace RecordedIdentity {

// The current sample digest of the file, or none when it cannot be made.
using Sample = std::function<std::optional<std::string>()>;

// sample is asked at most once, and only when the time cannot decide alone.
bool matches(const JSONValue* record, std::int64_t size, std::int64_t lastModified, bool requireSample,
             const Sample& sample);
// The size and time of the file, and its sampledSHA256 (a failure counts as none).
bool matches(const JSONValue* record, const ProjectFiles::FileInfo& file, bool requireSample);

// Both times (milliseconds) fall into the same whole second, counted toward the past.
bool sameSecond(std::int64_t a, std::int64_t b);

} // namespace RecordedIdentity

} // namespace DodedaZid
