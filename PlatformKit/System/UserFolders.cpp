#include "PlatformKit/System/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace PlatformKit {

namespace {

std::optional<std::string> absoluteVariable(const EnvironmentLookup& environment, std::string_view name) {
    auto value = environment(name);
    if (value && !value->empty() && value->front() == '/')
        return value;
    return std::nullopt;
}

} // namespace

EnvironmentLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        if (const char* value = std::getenv(std::string(name).c_str()))
            return std::string(value);
        return std::nullopt;
    };
}

std::filesystem::path homeFolder(const EnvironmentLookup& environment) {
    if (auto home = absoluteVariable(environment, "HOME"))
        return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::filesystem::path homeFolder() {
    return homeFolder(processEnvironment());
}

std::filesystem::path dataHomeFolder(const EnvironmentLookup& environment) {
    if (auto data = absoluteVariable(environment, "XDG_DATA_HOME"))
        return *data;
    return homeFolder(environment) / ".local" / "share";
}

std::filesystem::path dataHomeFolder() {
    return dataHomeFolder(processEnvironment());
}

std::optional<std::filesystem::path> demoFolder(const EnvironmentLookup& environment) {
    if (auto demo = absoluteVariable(environment, "WENDLORIN_DEMO_FOLDER"))
        return std::filesystem::path(*demo);
    return std::nullopt;
}

std::optional<std::filesystem::path> demoFolder() {
    return demoFolder(processEnvironment());
}

std::filesystem::path applicationSupportFolder(const EnvironmentLookup& environment) {
    if (auto demo = demoFolder(environment))
        return *demo / "Support";
    return dataHomeFolder(environment) / "wendlorin";
}

std::filesystem::path applicationSupportFolder() {
    return applicationSupportFolder(processEnvironment());
}

std::filesystem::path bundledResourcesFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto prefix = error ? std::filesystem::path("/usr") : executable.parent_path().parent_path();
    return prefix / "share" / "wendlorin";
}

std::filesystem::path temporaryFolder() {
    if (auto folder = absoluteVariable(processEnvironment(), "TMPDIR"))
        return *folder;
    return "/tmp";
}

} // namespace PlatformKit
