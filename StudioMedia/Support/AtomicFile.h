#pragma once
// Whole-file writes that readers see either before or after, never half done.
#include <filesystem>
#include <string_view>

namespace StudioMedia::AtomicFile {

// Creates the destination's missing folders, writes the bytes to ".studio-media-<UUID>" in
// that folder, syncs it and renames it onto the destination. A failure removes the
// temporary file, leaves the destination as it was and throws PlatformKit::SystemError
// ("Could not write <destination>" with the system's error) or the folder creation's error.
void write(std::string_view bytes, const std::filesystem::path& destination);

} // namespace StudioMedia::AtomicFile
