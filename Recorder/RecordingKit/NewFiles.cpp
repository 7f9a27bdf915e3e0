#include "Recorder/RecordingKit/NewFiles.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"

#include <unistd.h>

namespace RecordingKit {

void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::filesystem::path temporary =
        folder / ("." + path.filename().string() + "." + PlatformKit::UUID::random().lowercaseText());
    try {
        PlatformKit::writeFileExclusively(temporary, bytes, mode);
    } catch (const PlatformKit::SystemError& error) {
        // Name the file the caller asked for, not the temporary one.
        throw PlatformKit::SystemError("Could not write " + path.string(), error.error());
    }
    try {
        PlatformKit::renameExclusively(temporary, path);
    } catch (const PlatformKit::SystemError& error) {
        ::unlink(temporary.c_str());
        throw PlatformKit::SystemError("Could not write " + path.string(), error.error());
    }
    PlatformKit::syncFolder(folder);
}

} // namespace RecordingKit
