#pragma once
#include "PlatformKit/Files/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace PlatformKit {

// Reads a whole file. Throws SystemError ("Could not read <path>: ...") on failure.
std::string readFile(const std::filesystem::path& path);

// Reads a whole file when it exists; none when it does not. Other failures throw.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

// Reads a whole regular file of at most maxBytes bytes, for files that outside hands can
// put in place. It opens without blocking, so a FIFO or a device never makes it wait, and
// refuses anything but a regular file; the cap holds on the open file and while reading,
// so a file that grows meanwhile is refused too. Throws SystemError ("Could not read
// <path>: ...") with the open's error, EISDIR for a folder, EINVAL for any other kind of
// file, or EFBIG above maxBytes.
std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Opens a file for reading as readRegularFile does, for a caller that reads it piece by
// piece: without blocking, and only when it is a regular file (the same errors).
FileDescriptor openRegularFile(const std::filesystem::path& path);

// Writes bytes to path through a temporary file beside it (created exclusively, with
// mode), fsync, rename and a fsync of the folder. The old file stays whole on a crash,
// and a symbolic link at path is replaced, never followed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);
// The same with the temporary file's name (in path's folder) chosen by temporaryName, which
// is asked again when a name is taken.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                         const std::function<std::string()>& temporaryName);

// Creates path exclusively (never over an existing file or through a link) with mode,
// writes bytes and syncs them. Throws SystemError with EEXIST when path exists.
void writeFileExclusively(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);

// Flushes a folder's entries (after a rename or create inside it).
void syncFolder(const std::filesystem::path& folder);

// Renames from to to only when to does not exist (no plain rename fallback, which
// would replace an empty folder). Throws SystemError with EEXIST when it does.
void renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

// Swaps two existing entries in one step.
void exchangePaths(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace PlatformKit
