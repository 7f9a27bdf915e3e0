#pragma once
// Where the on-device voices keep their files.
#include "PlatformKit/System/UserFolders.h"

#include <filesystem>

namespace VudodUro {

struct LocalVoiceModelStore {
    // The application's voice folder: "Voices" in its support folder
    // ($XDG_DATA_HOME/wendlorin/Voices, or inside the demo folder for a demo copy).
    static std::filesystem::path appVoicesFolder(const PlatformKit::EnvironmentLookup& environment) {
        return PlatformKit::applicationSupportFolder(environment) / "Voices";
    }
};

} // namespace VudodUro
