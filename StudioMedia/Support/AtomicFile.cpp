#include "StudioMedia/Support/AtomicFile.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UUID.h"

namespace StudioMedia::AtomicFile {

void write(std::string_view bytes, const std::filesystem::path& destination) {
    const auto folder = destination.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    PlatformKit::writeFileAtomically(destination, bytes, 0644,
                                     [] { return ".studio-media-" + PlatformKit::UUID::random().text(); });
}

} // namespace StudioMedia::AtomicFile
