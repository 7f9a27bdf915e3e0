#pragma once
// The person's own places and the application's: the home folder, the data folder of
// desktop programs, the application's support folder and the folder for temporary files,
// as the environment names them. Every module asks here; nothing else computes them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {

// A way to read environment variables: the process's own, or a given set (for callers
// that describe another process's places, and for tests).
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvironmentLookup processEnvironment();

// $HOME when it is an absolute path, else the home folder of the user account, else "/".
std::filesystem::path homeFolder();
std::filesystem::path homeFolder(const EnvironmentLookup& environment);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHomeFolder();
std::filesystem::path dataHomeFolder(const EnvironmentLookup& environment);

// WENDLORIN_DEMO_FOLDER when it holds an absolute path: a demo copy keeps its places there.
std::optional<std::filesystem::path> demoFolder();
std::optional<std::filesystem::path> demoFolder(const EnvironmentLookup& environment);

// The application's support folder: <demo folder>/Support for a demo copy, else
// $XDG_DATA_HOME/wendlorin.
std::filesystem::path applicationSupportFolder();
std::filesystem::path applicationSupportFolder(const EnvironmentLookup& environment);

// The application's bundled resources: share/wendlorin beside the folder of the running
// executable (bin/), in an installation as in a build tree.
std::filesystem::path bundledResourcesFolder();

// $TMPDIR when it is an absolute path, else "/tmp".
std::filesystem::path temporaryFolder();

} // namespace PlatformKit
