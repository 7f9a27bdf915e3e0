#pragma once
// The person's own places: the home folder, the data folder of desktop programs and the
// folder for temporary files, as the environment names them.
#include <filesystem>

namespace PlatformKit {

// $HOME when it is an absolute path, else the home folder of the user account, else "/".
std::filesystem::path homeFolder();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHomeFolder();

// $TMPDIR when it is an absolute path, else "/tmp".
std::filesystem::path temporaryFolder();

} // namespace PlatformKit
