#pragma once
// A recorder package after its import: slimming deletes every large file that has a
// verified copy in the imported take and leaves the note imported.json pointing to it, so
// that a path inside the slimmed package can still be followed to the copy.
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid::ImportedRecording {

inline constexpr std::string_view noteName = "imported.json";

// Slims a package "take-…" in the project's recordings folder against the take folder at
// the project-relative path take. False when the package is elsewhere or misnamed, when
// any large file lacks a copy of the same size (then nothing is deleted or written) or
// the note cannot be written. Never throws.
bool slim(const std::string& recording, const std::string& project, const std::string& take);
// The note's "take", or none.
std::optional<std::string> importedTake(const std::string& recording);
// The path when the file exists; else the imported copy that the nearest note (in the
// file's folder or the two above it) points to, when it exists; else the path.
std::string resolve(const std::string& path);

} // namespace DodedaZid::ImportedRecording
