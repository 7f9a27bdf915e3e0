#pragma once
// The video size that a shared team folder sets for the projects made inside it, from
// its settings file .bramel-team/settings.json.
#include <filesystem>
#include <optional>

#include "DodedaZid/Model/VideoSize.h"

namespace DodedaZid::TeamVideoSize {

// The team's video size for a project folder about to be made at projectFolder: the
// first team settings file found from its parent upwards, stopping below the parent of
// the home folder, decides; none when there is no such file or it gives no usable size.
std::optional<OutputSize> forNewProject(const std::filesystem::path& projectFolder);

// The size of one team settings file: its format "bramel-team-settings", version 1 and
// picture.video {width, height}; none when anything of that is missing, unreadable or
// refused.
std::optional<OutputSize> read(const std::filesystem::path& settingsFile);

} // namespace DodedaZid::TeamVideoSize
