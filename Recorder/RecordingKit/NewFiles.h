#pragma once
// Files that the recorder places beside a movie and must never put over an existing
// file or through a link: written whole to a temporary file in the same folder, then
// renamed into place only when the name is free, so no reader sees a partial file.
#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace RecordingKit {

// Throws PlatformKit::SystemError (EEXIST when the name is taken); the temporary file is
// removed on failure.
void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

} // namespace RecordingKit
