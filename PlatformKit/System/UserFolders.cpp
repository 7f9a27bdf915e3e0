#include "PlatformKit/System/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace PlatformKit {

namespace {

const char* absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

} // namespace

std::filesystem::path homeFolder() {
    if (const char* home = absoluteVariable("HOME"))
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::filesystem::path dataHomeFolder() {
    if (const char* data = absoluteVariable("XDG_DATA_HOME"))
        return data;
    return homeFolder() / ".local" / "share";
}

std::filesystem::path temporaryFolder() {
    if (const char* folder = absoluteVariable("TMPDIR"))
        return folder;
    return "/tmp";
}

} // namespace PlatformKit
