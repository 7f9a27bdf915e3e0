#pragma once
// The voice side's only access to a tutorial folder: files named by project-relative
// paths, symbolic links resolved and every path that would lead outside the folder
// refused, and writes that replace a file in one step, so a reader never sees half of one.
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VudodUro {

class ProjectFiles {
public:
    // The largest file read whole: a canonical WAV cannot be larger.
    static constexpr std::uint64_t maxReadBytes = 0x1'0000'002CULL;

    // The folder, made absolute with "." and ".." resolved (links are not).
    explicit ProjectFiles(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }

    // Throws the file error "Invalid project-relative path." for an empty path, one of more
    // than 1000 UTF-16 code units, a leading "/", a control character, ":" or "\", and an
    // empty, "." or ".." piece.
    static void validateRelativePath(std::string_view path);
    // A letter, then up to 79 letters, digits, "_" or "-" (ASCII).
    static bool isValidID(std::string_view id);
    // realpath(3); throws "Project folder not found: <path>".
    static std::string realPath(const std::string& path);

    // The absolute path of a project file: its real path when it exists, else the root's
    // real path joined with the relative path. Throws "Symlink escapes project." or "Path
    // escapes project." for what leads outside.
    std::filesystem::path url(std::string_view path) const;
    // The size in bytes; none when nothing can be asked about it.
    std::optional<std::int64_t> size(std::string_view path) const;
    // The whole of a regular file. Throws "Could not read <path>: <reason>".
    Bytes read(std::string_view path) const;
    std::optional<Bytes> readIfPresent(std::string_view path) const;
    // Throws "<path> is not valid JSON." for any other content.
    JSValue readJSON(std::string_view path) const;
    // Creates the folders, writes a new temporary file beside the target and renames it
    // over the target. Throws "Could not save <path> (error N)." or "Could not save
    // <path>: <reason>"; the target is then as it was.
    void write(std::span<const std::uint8_t> bytes, std::string_view path) const;
    // Two-blank indentation and a final line feed.
    void writeJSON(const JSValue& value, std::string_view path) const;

private:
    std::filesystem::path root_;
};

} // namespace VudodUro
